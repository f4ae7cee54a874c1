"""Driver of bench/channel/run (inside the isolated world)."""
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "bench"))
from harness import BINARY_DIR, HOST, WebAppServer  # noqa: E402
from report_run import run_for_report  # noqa: E402

BENCH = os.path.join(BINARY_DIR, "bench", "orvane_bench_channel")
SMALL = 100  # bytes of JSON text per small message
PARKED_TARGET = 1.10  # time of the parked messages at most this times the floor's bare fetches
BULK_TARGET = 1.05  # time of the one large binary message at most this times one bare fetch
# The bare floor, and the same with the web-process sandbox Orvane always runs with.
FLOORS = ("floor", "floor-sandboxed")


def main():
    rounds, count, bulk = (int(a) for a in sys.argv[1:4])
    server = WebAppServer()
    server.scenario(home_script=f"location.href = 'bridge://localhost/?case=bench_channel&count={count}&bulk={bulk}';")
    argvs = {"program": [BENCH, "program", str(bulk)]}
    for name in FLOORS:
        argvs[name] = [BENCH, name, f"https://{HOST}/report", str(count), str(SMALL), str(bulk)]
    names = list(argvs)
    results = {name: [] for name in names}
    try:
        for i in range(rounds):
            # Each program takes each place in the order in turn.
            for name in names[i % len(names):] + names[:i % len(names)]:
                results[name].append(run_for_report(server, argvs[name], "channel" if name == "program" else "floor"))
    finally:
        server.stop()

    def med(name, part, field="ms"):
        return statistics.median(r[part][field] for r in results[name])

    for name in names:
        for r in results[name]:
            if r["small"]["count"] != count or r["parked"]["count"] != max(1, count // 5) or r["bulk"]["bytes"] != bulk:
                raise SystemExit(f"{name}: incomplete run {r}")
    print(f"channel host -> page, {rounds} rounds (medians)")
    # All measured from the first message's arrival to the last's.
    small = {"program": statistics.median(r["small"]["ms"] - r["small"]["first_ms"] for r in results["program"])}
    small.update({name: med(name, "small") for name in FLOORS})
    parked = {name: med(name, "parked") for name in names}
    bulks = {name: med(name, "bulk") for name in names}
    parked_n = results["program"][0]["parked"]["count"]
    label = {"program": "channel", "floor": "floor", "floor-sandboxed": "floor, sandboxed"}
    def rate(n, ms):
        return n * 1000 / ms if ms > 0 else float("inf")

    print(f"  inline path, {count} x {SMALL} B JSON (first to last arrival)")
    for name in names:
        print(f"    {label[name]:17s} {small[name]:8.1f} ms  {rate(count, small[name]):9.0f} msgs/s"
              + ("" if name == "program" else "   (evaluated scripts, no bridge)"))
    print(f"  parked path, {parked_n} x 8192 B JSON (each fetched by the page)")
    for name in names:
        print(f"    {label[name]:17s} {parked[name]:8.1f} ms  {parked_n * 1000 / parked[name]:9.0f} msgs/s "
              f"{parked_n * 8192 / parked[name] / 1000:8.1f} MB/s"
              + ("" if name == "program" else "   (one bare fetch per message, started by an evaluated script)"))
    print(f"  parked path, 1 x {bulk} B binary")
    for name in names:
        print(f"    {label[name]:17s} {bulks[name]:8.1f} ms  {bulk / bulks[name] / 1000:9.1f} MB/s"
              + ("" if name == "program" else "   (one fetch from a custom scheme)"))

    def spread(part, floor):
        """The lowest and highest run-by-run ratio of one part (runs paired by round)."""
        ratios = sorted(p[part]["ms"] / f[part]["ms"] for p, f in zip(results["program"], results[floor]))
        return f"runs {ratios[0]:.2f}-{ratios[-1]:.2f}"

    for floor in FLOORS:
        print(f"  ratios channel / {label[floor]} (time): inline {small['program'] / max(small[floor], 1e-9):.2f}, "
              f"parked {parked['program'] / parked[floor]:.2f} ({spread('parked', floor)}), "
              f"bulk {bulks['program'] / bulks[floor]:.2f} ({spread('bulk', floor)})")
    print(f"  targets (against the bare floor): parked <= {PARKED_TARGET}: "
          f"{'met' if parked['program'] / parked['floor'] <= PARKED_TARGET else 'NOT met'}; "
          f"bulk <= {BULK_TARGET}: {'met' if bulks['program'] / bulks['floor'] <= BULK_TARGET else 'NOT met'}")
    print(f"  load average: {open('/proc/loadavg').read().strip()}")


if __name__ == "__main__":
    main()
