"""Driver of bench/startup/run (inside the isolated world)."""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.environ["ORVANE_SOURCE_DIR"], "tests", "e2e"))
from harness import BINARY_DIR, HOST, ORVANE, WebAppServer  # noqa: E402

ONLOAD = "window.addEventListener('load', function () { fetch('/report', {method: 'POST', body: '{\"loaded\":1}'}); });"


def tree(pid):
    """pid and all its descendants."""
    out = subprocess.run(["ps", "-e", "-o", "pid=,ppid="], capture_output=True, text=True).stdout
    children = {}
    for line in out.splitlines():
        p, pp = map(int, line.split())
        children.setdefault(pp, []).append(p)
    result, todo = [], [pid]
    while todo:
        p = todo.pop()
        result.append(p)
        todo.extend(children.get(p, []))
    return result


def pss_mib(pid):
    total = 0
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024.0, len(tree(pid))


def measure(server, argv, env=None):
    server._call("DELETE", "/__reports")
    profile = tempfile.mkdtemp(prefix="bench-profile-")
    argv = [a.replace("@PROFILE@", profile) for a in argv]
    full_env = dict(os.environ, XDG_DATA_HOME=profile, **(env or {}))
    start = time.monotonic()
    proc = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=full_env,
                            start_new_session=True)
    report = None
    while time.monotonic() - start < 60:
        reports = server.reports()
        if reports:
            report = reports[0]
            break
        time.sleep(0.01)
    if report is None:
        raise SystemExit(f"{argv[0]} never loaded the page")
    elapsed = report["received_at"] - start
    homes = [r["received_at"] for r in server.requests() if r["path"] == "/home"]
    to_home = (min(homes) - start) if homes else float("nan")
    mem, procs = pss_mib(proc.pid)
    os.killpg(proc.pid, 9)
    proc.wait()
    shutil.rmtree(profile, ignore_errors=True)
    return elapsed, mem, procs, to_home


def main():
    pairs = int(sys.argv[1])
    server = WebAppServer()
    server.scenario(home_script=ONLOAD)
    url = f"https://{HOST}/home"
    programs = {
        "orvane": [ORVANE],
        "bare-webkitgtk": [os.path.join(BINARY_DIR, "bench", "orvane_bench_startup"), url, "@PROFILE@"],
        # The same bare program with the web process sandbox Orvane always turns on.
        "bare-sandboxed": [os.path.join(BINARY_DIR, "bench", "orvane_bench_startup"), "--sandbox", url, "@PROFILE@"],
        "chromium-app": ["chromium", f"--app={url}", "--user-data-dir=@PROFILE@", "--no-sandbox", "--no-first-run",
                         "--disable-background-networking", "--disable-component-update", "--disable-sync",
                         "--window-size=1280,800", "--disable-gpu",
                         # Chromium trusts its own certificate store, not the system bundle the
                         # isolated world adds the test CA to.
                         "--ignore-certificate-errors"],
    }
    if not shutil.which("chromium"):
        del programs["chromium-app"]
    results = {name: [] for name in programs}
    for name, argv in programs.items():  # one warm-up each
        measure(server, argv)
    for i in range(pairs):
        for name, argv in programs.items():
            results[name].append(measure(server, argv))
    server.stop()

    def med(name, k):
        return statistics.median(r[k] for r in results[name])

    print(f"start-up until the page's onload, {pairs} rounds (medians)")
    for name in programs:
        print(f"  {name:15s} {med(name, 0) * 1000:8.0f} ms  {med(name, 1):7.1f} MiB PSS  "
              f"{statistics.median(r[2] for r in results[name]):.0f} processes  "
              f"first byte of /home requested after {med(name, 3) * 1000:6.0f} ms")
    for other in [n for n in programs if n != "orvane"]:
        ts = sorted(a[0] / b[0] for a, b in zip(results["orvane"], results[other]))
        ms = sorted(a[1] / b[1] for a, b in zip(results["orvane"], results[other]))
        print(f"  orvane / {other}: time ratio {statistics.median(ts):.3f} ({ts[0]:.3f}-{ts[-1]:.3f}), "
              f"memory ratio {statistics.median(ms):.3f} ({ms[0]:.3f}-{ms[-1]:.3f}) (medians of pair ratios, range)")


if __name__ == "__main__":
    main()
