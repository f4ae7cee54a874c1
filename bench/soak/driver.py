"""Driver of bench/soak/run (inside the isolated world): runs the program under
mixed page traffic for SECONDS, samples /proc every INTERVAL seconds, prints the
samples and the growth per minute over the second half of the run."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
from harness import BINARY_DIR, WebAppServer  # noqa: E402

PROGRAM = [os.path.join(BINARY_DIR, "bench", "orvane_bench_channel"), "program"]

# The web app's page: a remote origin, whose commands are refused; after a moment
# it sends the window back to the application's own origin, where the tour goes on.
WEB_APP = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const seconds = new URLSearchParams(location.search).get('soak') || '4';
  let refused = 0;
  const until = performance.now() + 1500;
  while (performance.now() < until) {
    try { await window.__BRIDGE_INTERNALS__.invoke('plugin:path|basename', {path: 'x'}); } catch (e) { refused++; }
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify({remote: {refused}})});
  location.href = 'bridge://localhost/?case=soak&seconds=' + seconds + '&web=' + encodeURIComponent(location.origin);
})();
"""


def processes():
    """pid -> (parent pid, name) for every process."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        table[int(entry)] = (ppid, name)
    return table


def descendants(root, table):
    found, todo = [], [root]
    while todo:
        parent = todo.pop()
        for pid, (ppid, _) in table.items():
            if ppid == parent:
                found.append(pid)
                todo.append(pid)
    return found


def measure(pid):
    """(RSS in KiB, open descriptors, threads) of one process, or None when it is gone."""
    try:
        values = {}
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                values[key] = rest.split()
        return int(values["VmRSS"][0]), len(os.listdir(f"/proc/{pid}/fd")), int(values["Threads"][0])
    except (OSError, KeyError, IndexError):
        return None


def sample(host_pid, started):
    table = processes()
    kids = descendants(host_pid, table)
    web = [m for m in (measure(p) for p in kids if table[p][1].startswith("WebKitWebProces")) if m]
    net = [m for m in (measure(p) for p in kids if table[p][1].startswith("WebKitNetworkP")) if m]
    host = measure(host_pid)
    total = lambda ms, i: sum(m[i] for m in ms)  # noqa: E731
    return {"t": time.monotonic() - started, "host": host, "web_count": len(web),
            "web": tuple(total(web, i) for i in range(3)), "net": tuple(total(net, i) for i in range(3))}


def slope(points):
    """Least-squares slope of (t seconds, value) points, per minute."""
    if len(points) < 2:
        return float("nan")
    n = len(points)
    mt = sum(t for t, _ in points) / n
    mv = sum(v for _, v in points) / n
    den = sum((t - mt) ** 2 for t, _ in points)
    return 60 * sum((t - mt) * (v - mv) for t, v in points) / den if den else float("nan")


def main():
    seconds = int(sys.argv[1]) if len(sys.argv) > 1 else 600
    interval = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    print(f"soak: {seconds} s, a sample every {interval} s; load average at start: "
          f"{open('/proc/loadavg').read().strip()}", flush=True)
    server = WebAppServer()
    server.scenario(home_script=WEB_APP)
    log = tempfile.NamedTemporaryFile(prefix="soak-", suffix=".log", delete=False)
    proc = subprocess.Popen(PROGRAM, stdout=log, stderr=subprocess.STDOUT)
    samples = []
    try:
        started = time.monotonic()
        # The first sample once the tour is under way (a few visits done).
        time.sleep(min(interval, 15))
        print(f"{'t s':>6} {'host MiB':>9} {'fds':>5} {'thr':>4} | {'web':>3} {'web MiB':>8} {'fds':>5} {'thr':>4}"
              f" | {'net MiB':>8} {'visits':>6}", flush=True)
        while True:
            if proc.poll() is not None:
                raise SystemExit(f"the program ended (status {proc.returncode}); output in {log.name}")
            s = sample(proc.pid, started)
            s["visits"] = sum(1 for r in server.reports() if isinstance(r, dict) and "soak" in r)
            samples.append(s)
            h, w, n = s["host"], s["web"], s["net"]
            print(f"{s['t']:6.0f} {h[0] / 1024:9.1f} {h[1]:5d} {h[2]:4d} | {s['web_count']:3d} {w[0] / 1024:8.1f}"
                  f" {w[1]:5d} {w[2]:4d} | {n[0] / 1024:8.1f} {s['visits']:6d}", flush=True)
            if s["t"] >= seconds:
                break
            time.sleep(max(0.0, started + len(samples) * interval + min(interval, 15) - time.monotonic()))
        reports = server.reports()
    finally:
        proc.kill()
        proc.wait()
        server.stop()

    visits = [r["soak"] for r in reports if isinstance(r, dict) and "soak" in r]
    remote = [r["remote"] for r in reports if isinstance(r, dict) and "remote" in r]
    totals = {k: sum(v.get(k, 0) for v in visits) for k in ("invoke", "inline", "parked", "events", "heard",
                                                            "menus", "images", "errors")}
    by_transport = {t: sum(1 for v in visits if v["transport"] == t) for t in ("scheme", "message")}
    print(f"traffic: {len(visits)} own-origin visits ({by_transport['scheme']} over the command scheme, "
          f"{by_transport['message']} over the message transport), {len(remote)} web-app visits "
          f"({sum(r['refused'] for r in remote)} refused calls); {totals}")
    errors = [v.get("lastError") for v in visits if v.get("errors")]
    if errors:
        print(f"page errors (last of each visit, first 5): {errors[:5]}")

    half = [s for s in samples if s["t"] >= samples[-1]["t"] / 2]
    print(f"growth per minute over the second half ({len(half)} samples, t >= {half[0]['t']:.0f} s):")
    rows = [("host RSS MiB", lambda s: s["host"][0] / 1024), ("host fds", lambda s: s["host"][1]),
            ("host threads", lambda s: s["host"][2]), ("web RSS MiB", lambda s: s["web"][0] / 1024),
            ("web fds", lambda s: s["web"][1]), ("web threads", lambda s: s["web"][2]),
            ("network RSS MiB", lambda s: s["net"][0] / 1024)]
    for name, get in rows:
        values = [get(s) for s in half]
        print(f"  {name:16} {slope([(s['t'], get(s)) for s in half]):+9.3f}/min   "
              f"(second half {min(values):.1f} .. {max(values):.1f})")
    host_rss = slope([(s["t"], s["host"][0] / 1024) for s in half])
    fd_span = max(s["host"][1] for s in half) - min(s["host"][1] for s in half)
    thr_span = max(s["host"][2] for s in half) - min(s["host"][2] for s in half)
    print(f"target: host RSS growth < 1 MiB/min: {'met' if host_rss < 1 else 'NOT met'} ({host_rss:+.3f}); "
          f"host fds flat: span {fd_span}; host threads flat: span {thr_span}")
    print(f"load average at end: {open('/proc/loadavg').read().strip()}; program output: {log.name}")


if __name__ == "__main__":
    main()
