"""Driver of bench/invoke/run (inside the isolated world)."""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
from harness import BINARY_DIR, HOST, ORVANE_TEST_FRONTEND, WebAppServer  # noqa: E402

FLOOR = os.path.join(BINARY_DIR, "bench", "orvane_bench_invoke")
TARGET = 1.25  # invoke over the command scheme: per-call time at most this times the floor's


def to_case(page, calls, warmup):
    """The web app's home page sends the window to the benchmark case of the own origin."""
    return f"location.href = 'bridge://localhost/{page}?case=bench_invoke&calls={calls}&warmup={warmup}';"


def measure(server, name, calls, warmup):
    """Per-call milliseconds of one fresh program run."""
    server._call("DELETE", "/__reports")
    if name == "floor":
        argv, key = [FLOOR, f"https://{HOST}/report", str(calls), str(warmup)], "floor"
    else:
        server.scenario(home_script=to_case("csp.html" if name == "message" else "", calls, warmup))
        argv, key = [ORVANE_TEST_FRONTEND], "invoke"
    log = tempfile.TemporaryFile()
    proc = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    report, start = None, time.monotonic()
    try:
        while report is None and time.monotonic() - start < 120 and proc.poll() is None:
            report = next((r[key] for r in server.reports() if isinstance(r, dict) and key in r), None)
            time.sleep(0.05)
    finally:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        proc.wait()
    if report is None:
        log.seek(0)
        raise SystemExit(f"{name}: no report; program output:\n" + log.read().decode(errors="replace")[-3000:])
    if key == "invoke":
        expected_fallbacks = 1 if name == "message" else 0
        if "error" in report:
            raise SystemExit(f"{name}: invoke failed: {report['error']}")
        if report["answer"] != "b.txt" or report["fallbacks"] != expected_fallbacks:
            raise SystemExit(f"{name}: unexpected run {report}")
    return report["per_call_ms"]


def main():
    rounds, calls, warmup = (int(a) for a in sys.argv[1:4])
    server = WebAppServer()
    names = ["floor", "scheme", "message"]
    labels = {"floor": "floor: bare fetch to a custom scheme",
              "scheme": "invoke over the command scheme",
              "message": "invoke over the message transport"}
    results = {n: [] for n in names}
    try:
        for n in names:  # one warm-up run each (page cache, shared libraries)
            measure(server, n, calls // 4, warmup)
        for i in range(rounds):
            order = names if i % 2 == 0 else names[::-1]  # alternate the order round by round
            for n in order:
                results[n].append(measure(server, n, calls, warmup))
    finally:
        server.stop()

    print(f"sequential round trips of plugin:path|basename, {calls} timed calls after {warmup} warm-up, "
          f"{rounds} rounds (medians)")
    for n in names:
        ms = statistics.median(results[n])
        spread = f"{min(results[n]) * 1000:.0f}-{max(results[n]) * 1000:.0f} us"
        print(f"  {labels[n]:38s} {ms * 1000:7.1f} us/call  {1000 / ms:7.0f} calls/s  (range {spread})")
    for n in ("scheme", "message"):
        pair = statistics.median(a / b for a, b in zip(results[n], results["floor"]))
        print(f"  {n} / floor per-call time: {pair:.3f} (median of round ratios), "
              f"{statistics.median(results[n]) / statistics.median(results['floor']):.3f} (ratio of medians)")
    pair = statistics.median(a / b for a, b in zip(results["scheme"], results["floor"]))
    print(f"  target scheme / floor <= {TARGET}: {'met' if pair <= TARGET else 'NOT met'}")
    print(f"  load average: {open('/proc/loadavg').read().strip()}")


if __name__ == "__main__":
    main()
