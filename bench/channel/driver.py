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


def main():
    rounds, count, bulk = (int(a) for a in sys.argv[1:4])
    server = WebAppServer()
    server.scenario(home_script=f"location.href = 'bridge://localhost/?case=bench_channel&count={count}&bulk={bulk}';")
    program = [BENCH, "program", str(bulk)]
    floor = [BENCH, "floor", f"https://{HOST}/report", str(count), str(SMALL), str(bulk)]
    results = {"program": [], "floor": []}
    try:
        for i in range(rounds):
            order = ["program", "floor"] if i % 2 == 0 else ["floor", "program"]
            for name in order:
                argv, key = (program, "channel") if name == "program" else (floor, "floor")
                results[name].append(run_for_report(server, argv, key))
    finally:
        server.stop()

    def med(name, part, field):
        return statistics.median(r[part][field] for r in results[name])

    for name in ("program", "floor"):
        for r in results[name]:
            if r["small"]["count"] != count or r["parked"]["count"] != max(1, count // 5) or r["bulk"]["bytes"] != bulk:
                raise SystemExit(f"{name}: incomplete run {r}")
    print(f"channel host -> page, {rounds} rounds (medians)")
    # Both measured from the first message's arrival to the last's.
    small_p = statistics.median(r["small"]["ms"] - r["small"]["first_ms"] for r in results["program"])
    small_f = med("floor", "small", "ms")
    print(f"  inline path, {count} x {SMALL} B JSON (first to last arrival)")
    print(f"    channel   {small_p:8.1f} ms  {count * 1000 / small_p:9.0f} msgs/s")
    print(f"    floor     {small_f:8.1f} ms  {count * 1000 / small_f:9.0f} msgs/s   (evaluated scripts, no bridge)")
    parked_n = results["program"][0]["parked"]["count"]
    parked_p = med("program", "parked", "ms")
    print(f"  parked path, {parked_n} x 8192 B JSON (each fetched by the page)")
    parked_f = med("floor", "parked", "ms")
    print(f"    channel   {parked_p:8.1f} ms  {parked_n * 1000 / parked_p:9.0f} msgs/s "
          f"{parked_n * 8192 / parked_p / 1000:8.1f} MB/s")
    print(f"    floor     {parked_f:8.1f} ms  {parked_n * 1000 / parked_f:9.0f} msgs/s "
          f"{parked_n * 8192 / parked_f / 1000:8.1f} MB/s   (one bare fetch per message, started by an evaluated script)")
    bulk_p, bulk_f = med("program", "bulk", "ms"), med("floor", "bulk", "ms")
    print(f"  parked path, 1 x {bulk} B binary")
    print(f"    channel   {bulk_p:8.1f} ms  {bulk / bulk_p / 1000:9.1f} MB/s")
    print(f"    floor     {bulk_f:8.1f} ms  {bulk / bulk_f / 1000:9.1f} MB/s   (one fetch from a custom scheme)")
    def spread(part):
        """The lowest and highest run-by-run ratio of one part (runs paired in order)."""
        ratios = sorted(p[part]["ms"] / f[part]["ms"] for p, f in zip(results["program"], results["floor"]))
        return f"runs {ratios[0]:.2f}-{ratios[-1]:.2f}"
    print(f"  ratios channel / floor (time): inline {small_p / small_f:.2f}, parked {parked_p / parked_f:.2f} "
          f"({spread('parked')}), bulk {bulk_p / bulk_f:.2f} ({spread('bulk')})")
    print(f"  targets: parked <= {PARKED_TARGET}: {'met' if parked_p / parked_f <= PARKED_TARGET else 'NOT met'}; "
          f"bulk <= {BULK_TARGET}: {'met' if bulk_p / bulk_f <= BULK_TARGET else 'NOT met'}")
    print(f"  load average: {open('/proc/loadavg').read().strip()}")


if __name__ == "__main__":
    main()
