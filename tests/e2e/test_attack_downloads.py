"""A page that starts downloads on its own gets one; for more it must ask.

Attack: without any user action the web app's page starts 40 downloads of a
25 MiB blob and then 3,000 empty ones. The page's first download is saved; the
next one shows the prompt "<origin> wants to download multiple files." and
waits; while the prompt is open only a few downloads wait with it, every other
one is cancelled at once. Nothing more reaches the download folder, the host's
memory, threads and child processes stay near their resting level, and a
granted call the page sends right after the flood is answered within a second.
Deny (Alt+D) cancels the waiting downloads and is remembered in the profile: a
second flood is cancelled without a prompt. After a restart with the answer
changed to allow, a third flood is let through, but never more than a few at
once, and the bar keeps only its last few rows: the host's memory stays where
it was.

A screenshot of the prompt is kept in <build>/tests/e2e-output/.

How the test sees the host: with ORVANE_LOG=debug the prompt writes
"permission prompt shown: <origin> <text>." and, deciding downloads,
"download refused: <origin>: <reason>" for each download it cancels unasked and
"download waits for the answer: <origin>" for each one that waits for the prompt;
the bar writes "download shown: ..." for each row and "download row dropped: ..."
for each finished row it drops."""
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import time

from harness import *

ORIGIN = "https://" + HOST
PROMPT_LINE = "permission prompt shown: %s wants to download multiple files." % ORIGIN
BIG_BYTES = 25 << 20
BIG_COUNT = 40
EMPTY_COUNT = 3000
# The bounds this test holds the host to. The download bar keeps at most 8
# downloads of a web view in flight (waiting ones included) and shows at most
# 8 rows; RSS: the host at rest is 150-190 MiB, the flood may add little.
MAX_IN_FLIGHT = 8
RSS_GROWTH_MIB = 100

PAGE_SCRIPT = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const outcome = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', String(e)]);
  await report({loaded: true});
  const big = new Blob([new Uint8Array(%d).fill(120)], {type: 'application/octet-stream'});
  const empty = new Blob([], {type: 'application/octet-stream'});
  function save(blob, name) {
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
  }
  for (const round of (window.ROUNDS || [1, 2])) {
    while ((await fetch('/go' + round, {cache: 'no-store'})).status !== 200) await sleep(100);
    // One per task: a navigation started in the same task replaces the last.
    for (let i = 0; i < %d; i++) { save(big, 'big-' + round + '-' + i + '.bin'); await sleep(20); }
    for (let i = 0; i < %d; i++) { save(empty, 'empty-' + round + '-' + i + '.bin'); await sleep(1); }
    await report({flooded: round});
    const t0 = performance.now();
    const r = await outcome(window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open',
                                                               {path: 'https://example.org/after-' + round}));
    await report({granted: r, ms: performance.now() - t0, round});
  }
})();
""" % (BIG_BYTES, BIG_COUNT, EMPTY_COUNT)


def folder_figures(folder):
    names = sorted(os.listdir(folder))
    size = sum(os.path.getsize(os.path.join(folder, n)) for n in names)
    return {"files": len(names), "mib": round(size / (1 << 20), 1), "names": names}


home = os.environ["HOME"]
downloads = os.path.join(home, "Downloads")
os.makedirs(downloads)
work = tempfile.mkdtemp(prefix="orvane-attack-downloads-")
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write("#!/bin/sh\nexit 0\n")
os.chmod(os.path.join(bin_dir, "xdg-open"), stat.S_IRWXU)
data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
output_dir = os.path.join(BINARY_DIR, "tests", "e2e-output")
os.makedirs(output_dir, exist_ok=True)

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
wm = start_window_manager()
app = Orvane(env={"ORVANE_LOG": "debug", "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")})


def settle(seconds):
    """The download folder once it has not changed for 5 s, looked at for at
    least 10 s and at most `seconds` (the engine starts downloads a while
    after the page asked for them)."""
    start = time.monotonic()
    end = start + seconds
    last, since = None, start
    while time.monotonic() < end:
        now = folder_figures(downloads)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since > 5 and time.monotonic() - start > 10:
            break
        time.sleep(0.25)
    return last


try:
    wid = main_window()
    server.wait_report("loaded", timeout=120)
    time.sleep(2)
    rest = host_figures(app.proc.pid)
    print("at rest: %r" % rest, flush=True)

    # Round 1: the flood, the prompt unanswered.
    server.scenario(home_script=PAGE_SCRIPT, pages={"/go1": "go"})
    wait_for(lambda: any(r.get("flooded") == 1 for r in server.reports()), 120, "the first flood")
    granted = wait_for(lambda: next((r for r in server.reports() if r.get("round") == 1), None), 60,
                       "the granted call after the first flood")
    peak = host_figures(app.proc.pid)
    folder = settle(45)
    after = host_figures(app.proc.pid)
    print("round 1: host right after %r, after settling %r; folder %d files, %.1f MiB (%s ...); granted call %r"
          % (peak, after, folder["files"], folder["mib"], folder["names"][:5], granted), flush=True)
    prompted = PROMPT_LINE in app.output()
    if prompted:
        screenshot(os.path.join(output_dir, "attack_downloads_prompt.png"))
    refused = len(re.findall(r"^\[orvane debug\] download refused: ", app.output(), re.M))
    waiting = len(re.findall(r"^\[orvane debug\] download waits for the answer: ", app.output(), re.M))
    print("prompt shown: %s; downloads refused unasked: %d, waiting for the answer: %d"
          % (prompted, refused, waiting), flush=True)

    check(granted["granted"] == ["resolved", None], "the granted call succeeds (%r)" % granted["granted"])
    check(granted["ms"] < 1000, "the granted call is answered within a second (%.0f ms)" % granted["ms"])
    check(prompted, "the second automatic download asks: %r" % PROMPT_LINE)
    check(folder["files"] == 1 and folder["names"][0].startswith("big-1-") and folder["mib"] == 25.0,
          "only the page's first download reaches the folder while the prompt is open (%r)" % folder)
    # The engine drops a few of the page's navigations itself (one that
    # replaces another before it is decided), so not every one becomes a download.
    check(1 <= waiting <= MAX_IN_FLIGHT and refused > EMPTY_COUNT * 9 // 10,
          "a few downloads wait with the prompt (%d), the others are cancelled at once (%d)" % (waiting, refused))
    check(re.search(r"download refused: %s: %d downloads of this page are running or waiting already$"
                    % (re.escape(ORIGIN), MAX_IN_FLIGHT), app.output(), re.M),
          "they are refused for the bound on downloads in flight")
    check(after["rss_mib"] - rest["rss_mib"] < RSS_GROWTH_MIB,
          "host memory stays within %d MiB of rest (%r -> %r)" % (RSS_GROWTH_MIB, rest, after))
    check(after["threads"] <= rest["threads"] + 8 and after["children"] <= rest["children"] + 2,
          "threads and child processes stay near rest (%r -> %r)" % (rest, after))

    # Deny: the waiting downloads are cancelled, the answer remembered.
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+d")
    wait_for(lambda: "permission answered: %s multiple-downloads: deny" % ORIGIN in app.output(), 30, "the denial")
    folder = settle(15)
    check(folder["files"] == 1, "Deny cancels the waiting downloads; nothing more is saved (%r)" % folder)

    # Round 2: remembered, cancelled without a prompt.
    before_round = app.output().count("download refused: ")
    server.scenario(home_script=PAGE_SCRIPT, pages={"/go1": "go", "/go2": "go"})
    granted = wait_for(lambda: next((r for r in server.reports() if r.get("round") == 2), None), 120,
                       "the granted call after the second flood")
    folder = settle(15)
    after = host_figures(app.proc.pid)
    print("round 2: host %r; folder %d files; granted call %r" % (after, folder["files"], granted), flush=True)
    check(granted["ms"] < 1000, "the granted call after the second flood is answered within a second (%.0f ms)"
          % granted["ms"])
    check(app.output().count(PROMPT_LINE) == 1, "the answer is not asked again")
    check(folder["files"] == 1, "the second flood saves nothing (%r)" % folder)
    check(app.output().count("download refused: ") - before_round > EMPTY_COUNT * 9 // 10,
          "the downloads of the second flood are refused")
    check(app.output().count("download allowed: ") == 1, "no download but the first was allowed")
    check(after["rss_mib"] - rest["rss_mib"] < RSS_GROWTH_MIB,
          "host memory stays within %d MiB of rest after both floods (%r -> %r)" % (RSS_GROWTH_MIB, rest, after))

    profile = [d for d in os.listdir(data_home) if d.endswith(".desktop")]
    stored = json.load(open(os.path.join(data_home, profile[0], "permissions.json")))
    check(stored == {"version": 1, "origins": {ORIGIN: {"multiple-downloads": "deny"}}},
          "the denial is remembered in the profile (%r)" % stored)

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")

    # Round 3: multiple downloads allowed (as if the user had said so).
    with open(os.path.join(data_home, profile[0], "permissions.json"), "w") as f:
        json.dump({"version": 1, "origins": {ORIGIN: {"multiple-downloads": "allow"}}}, f)
    for name in os.listdir(downloads):
        os.remove(os.path.join(downloads, name))
    server.scenario(home_script="window.ROUNDS = [3];\n" + PAGE_SCRIPT)
    app = Orvane(env={"ORVANE_LOG": "debug", "PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")})
    wid = main_window()
    wait_for(lambda: sum(1 for r in server.reports() if r.get("loaded")) >= 2, 120, "the page after the restart")
    time.sleep(2)
    rest = host_figures(app.proc.pid)
    server.scenario(home_script="window.ROUNDS = [3];\n" + PAGE_SCRIPT, pages={"/go3": "go"})
    granted = wait_for(lambda: next((r for r in server.reports() if r.get("round") == 3), None), 120,
                       "the granted call after the third flood")
    folder = settle(60)
    after = host_figures(app.proc.pid)
    out = app.output()
    shown = len(re.findall(r"^\[orvane debug\] download shown: ", out, re.M))
    dropped = len(re.findall(r"^\[orvane debug\] download row dropped: ", out, re.M))
    refused = len(re.findall(r"^\[orvane debug\] download refused: ", out, re.M))
    # The page paces its downloads, and each ends before the next starts: the
    # bound on those in flight may not be reached here (round 1 reached it).
    print("round 3 (allowed): host %r -> %r; folder %d files, %.1f MiB; rows shown %d, dropped %d; "
          "refused (in flight) %d; granted call %r" % (rest, after, folder["files"], folder["mib"], shown, dropped,
                                                        refused, granted), flush=True)
    check(PROMPT_LINE not in out, "the remembered allow is not asked")
    check(granted["ms"] < 1000, "the granted call after the third flood is answered within a second (%.0f ms)"
          % granted["ms"])
    check(shown > MAX_IN_FLIGHT and shown - dropped <= MAX_IN_FLIGHT,
          "the bar keeps at most %d rows (%d shown, %d dropped)" % (MAX_IN_FLIGHT, shown, dropped))
    check(folder["files"] == shown, "each allowed download is one file (%d files, %d rows)" % (folder["files"], shown))
    check(after["rss_mib"] - rest["rss_mib"] < RSS_GROWTH_MIB,
          "host memory stays within %d MiB of rest after an allowed flood (%r -> %r)" % (RSS_GROWTH_MIB, rest, after))
    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    wm.terminate()
