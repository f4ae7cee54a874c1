"""Driver of bench/invoke/run (inside the isolated world)."""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "bench"))
from harness import BINARY_DIR, WebAppServer  # noqa: E402
from report_run import run_for_report  # noqa: E402

PROGRAM = os.path.join(BINARY_DIR, "bench", "orvane_bench_invoke")
TARGETS = {"scheme": 1.10, "message": 0.65}  # per-call time of invoke at most this times the floor's
PAGES = {"scheme": "", "message": "csp.html"}  # csp.html blocks ipc:, so invoke uses the message transport


def measure(server, transport, calls, warmup, block):
    """One fresh program run: the page's report (invoke and floor per call, their ratio)."""
    server.scenario(home_script=f"location.href = 'bridge://localhost/{PAGES[transport]}"
                                f"?case=bench_invoke&calls={calls}&warmup={warmup}&block={block}';")
    report = run_for_report(server, [PROGRAM], "invoke")
    expected_fallbacks = 1 if transport == "message" else 0
    if report["answer"] != "b.txt" or report["floor_answer"] != "b.txt" or report["fallbacks"] != expected_fallbacks:
        raise SystemExit(f"{transport}: unexpected run {report}")
    return report


def main():
    rounds, calls, warmup, block = (int(a) for a in sys.argv[1:5])
    server = WebAppServer()
    runs = {t: [] for t in PAGES}
    try:
        for t in PAGES:  # one short run each first (page cache, shared libraries)
            measure(server, t, block * 2, warmup, block)
        for i in range(rounds):
            for t in (PAGES if i % 2 == 0 else reversed(list(PAGES))):
                runs[t].append(measure(server, t, calls, warmup, block))
    finally:
        server.stop()

    print(f"sequential round trips of plugin:path|basename: {rounds} runs per transport, each {calls} timed "
          f"invoke calls and {calls} floor fetches in alternating blocks of {block}, after {warmup} warm-up (medians)")
    for t, label in (("scheme", "invoke over the command scheme"), ("message", "invoke over the message transport")):
        invoke_us = statistics.median(r["per_call_ms"] for r in runs[t]) * 1000
        floor_us = statistics.median(r["floor_per_call_ms"] for r in runs[t]) * 1000
        ratios = [r["ratio"] for r in runs[t]]
        print(f"  {label:34s} {invoke_us:7.1f} us/call {1e6 / invoke_us:6.0f} calls/s | floor beside it "
              f"{floor_us:6.1f} us/call | ratio {statistics.median(ratios):.3f} "
              f"(runs {min(ratios):.3f}-{max(ratios):.3f})")
    for t, label in (("scheme", "command scheme"), ("message", "message transport")):
        ratio = statistics.median(r["ratio"] for r in runs[t])
        print(f"  target: {label} / floor <= {TARGETS[t]}: {'met' if ratio <= TARGETS[t] else 'NOT met'}")
    print(f"  load average: {open('/proc/loadavg').read().strip()}")


if __name__ == "__main__":
    main()
