"""An update server that asks too much of the start-up update routine, against the
real program: each row is one launch whose endpoint answers after a few seconds
(so the host's resting memory is measured first), then attacks:

  huge announced     an artefact announcing 1 GiB (over the artefact cap), 1 MiB sent, then silence
  stalled at cap     an artefact announcing the cap itself, 1 MiB sent, then silence
  huge manifest      a 32 MiB manifest of [{},{},...]
  manifest at cap    the same, just within the manifest cap (256 KiB): parsed, refused, and
                     its memory handed back
  rollback           an older release, validly signed for 1.3.0, offered as 1.4.0

For each row the host's RSS and threads are sampled through the attack; then the
test asks a page of the application's own origin for a granted call. After every
row the host must hold its memory within the bounds below, the routine must have
ended within its time bound (the server sees the connection closed), no installer
may have started, and the granted call must be answered within a second. Every
row's figures are printed before its verdict, so one run shows them all."""
import os
from harness import *
from releases import DEV_KEY as dev_key, Releases

MiB = 1 << 20
ARTEFACT_CAP = 512 * MiB       # the largest artefact the updater holds in memory
IDLE_BOUND = 30                # seconds without a byte that end the routine's request
PEAK_BOUND = 64 * MiB          # host RSS above rest at any moment of an attack
HELD_BOUND = 32 * MiB          # host RSS above rest once the attack is over
THREAD_BOUND = 8               # host threads above rest
DELAY = 6                      # seconds the endpoint waits before it answers

releases = Releases("e2e-attack-update-")
work, record = releases.work, releases.record

old_release = releases.release_zip("old.zip")
old_sig = releases.sign(old_release, dev_key, version="1.3.0")

MANIFEST_CAP = 256 << 10


def empty_objects(path, size):
    """A JSON array of empty objects, `size` bytes at most: [{},{},...]."""
    count = (size - 2 + 1) // 3
    with open(path, "w") as f:
        f.write("[" + "{}," * (count - 1) + "{}]")
    return path


huge_manifest = empty_objects(os.path.join(work, "huge-manifest.json"), 32 * MiB)
cap_manifest = empty_objects(os.path.join(work, "cap-manifest.json"), MANIFEST_CAP)


def manifest(path, signature="c2lnbmF0dXJl"):
    return {"status": 200, "delay": DELAY, "body": {
        "version": "1.4.0", "notes": "Better things", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {"windows-x86_64-nsis": {"url": f"https://{HOST}{path}", "signature": signature}}}}


ROWS = {
    "huge announced": dict(update=manifest("/files/huge"),
                           files={"/files/huge": {"length": 1 << 30, "hang_after": MiB}}),
    "stalled at cap": dict(update=manifest("/files/cap"),
                           files={"/files/cap": {"length": ARTEFACT_CAP, "hang_after": MiB}}),
    "huge manifest": dict(update={"status": 200, "delay": DELAY, "file": huge_manifest}),
    "manifest at cap": dict(update={"status": 200, "delay": DELAY, "file": cap_manifest}),
    "rollback": dict(update=manifest("/files/old.zip", old_sig), files={"/files/old.zip": old_release}),
}

SETTLING = ("manifest at cap", "rollback")  # rows whose server sends its whole answer

HOME = r"""
(function () {
  if (location.pathname !== '/home') return;
  location.href = 'bridge://localhost/?case=granted_probe&home=' + encodeURIComponent(location.origin);
})();
"""


def proc_status(pid):
    values = {}
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "Threads"):
                    values[key] = int(rest.split()[0])
    except OSError:
        return None
    return values.get("VmRSS", 0) * 1024, values.get("Threads", 0)


def ended(server, name):
    """The server's report that the routine let go of the attack, if any."""
    for r in server.reports():
        if not isinstance(r, dict):
            continue
        if name == "huge manifest" and "aborted" in r:
            return r
        if name in ("huge announced", "stalled at cap") and "closed" in r:
            return r
    return None


failures = []


def verdict(cond, text):
    print(("ok: " if cond else "FAILED: ") + text, flush=True)
    if not cond:
        failures.append(text)


# ORVANE_ATTACK_ROWS="huge manifest,rollback" runs only those rows (to measure one).
chosen = [r for r in os.environ.get("ORVANE_ATTACK_ROWS", "").split(",") if r] or list(ROWS)

server = WebAppServer()
try:
    for name, attack in ((n, ROWS[n]) for n in chosen):
        print(f"--- {name}", flush=True)
        if os.path.exists(record):
            os.remove(record)
        server._call("DELETE", "/__reports")
        server.scenario(home_script=HOME, **attack)
        app = Orvane(binary=ORVANE_TEST_FRONTEND)
        server.wait_report("probeReady", 60)
        time.sleep(1)
        rest_rss, rest_threads = proc_status(app.proc.pid)
        asked = wait_for(lambda: [r for r in server.requests() if r["path"] == "/api/desktop/update"], 30,
                         "the routine's check")[0]["received_at"]

        # Through the attack: until the routine lets go (or the program ends), at most
        # the idle bound and a margin past the endpoint's answer.
        peak_rss, peak_threads, end_report = rest_rss, rest_threads, None
        limit = time.monotonic() + DELAY + IDLE_BOUND + 15
        while time.monotonic() < limit and app.running():
            sample = proc_status(app.proc.pid)
            if sample:
                peak_rss, peak_threads = max(peak_rss, sample[0]), max(peak_threads, sample[1])
            end_report = end_report or ended(server, name)
            if name in SETTLING:
                # Nothing to see at the server: the answer went whole; give the routine
                # a few seconds past it.
                if time.monotonic() > asked + DELAY + 5:
                    break
            elif end_report:
                time.sleep(1)
                break
            time.sleep(0.2)
        running = app.running()
        held = proc_status(app.proc.pid) if running else None
        reply = None
        if running:
            server.scenario(home_script=HOME, pages={"/go": {"body": "go", "headers": {
                "Access-Control-Allow-Origin": "*"}}})
            try:
                reply = server.wait_report("granted", 30)
            except SystemExit:
                reply = None
        print(f"figures [{name}]: host RSS at rest {rest_rss // MiB} MiB, peak {peak_rss // MiB} MiB, "
              f"held after {held[0] // MiB if held else '-'} MiB; threads at rest {rest_threads}, "
              f"peak {peak_threads}; routine let go: "
              f"{'after %.1f s' % end_report['after'] if end_report and 'after' in end_report else end_report}; "
              f"program running: {running}; installer started: {os.path.exists(record)}; "
              f"granted call: {reply and reply['granted']} in {reply and round(reply['ms'])} ms", flush=True)

        verdict(running, f"{name}: the program keeps running")
        verdict(not os.path.exists(record), f"{name}: no installer was started")
        verdict(peak_rss - rest_rss < PEAK_BOUND, f"{name}: host RSS stays within {PEAK_BOUND // MiB} MiB of rest "
                f"(peak +{(peak_rss - rest_rss) // MiB} MiB)")
        verdict(peak_threads - rest_threads <= THREAD_BOUND, f"{name}: host threads stay within {THREAD_BOUND} of rest "
                f"({rest_threads} -> {peak_threads})")
        if held:
            verdict(held[0] - rest_rss < HELD_BOUND, f"{name}: the host holds at most {HELD_BOUND // MiB} MiB more "
                    f"afterwards (+{(held[0] - rest_rss) // MiB} MiB)")
        if name == "stalled at cap":
            verdict(end_report is not None and end_report["after"] < IDLE_BOUND + 10,
                    f"{name}: the routine drops the silent artefact within its idle bound ({end_report})")
        elif name not in SETTLING:
            verdict(end_report is not None, f"{name}: the routine lets go of the answer ({end_report})")
        verdict(reply is not None and reply["granted"] == {"ok": "granted.txt"} and reply["ms"] < 1000,
                f"{name}: a granted call right after is answered within a second ({reply})")
        if running:
            close_window(main_window())
            app.wait(30)
        app.kill()
finally:
    server.stop()

if failures:
    fail("%d checks failed:\n  %s" % (len(failures), "\n  ".join(failures)))
print("all rows held", flush=True)
