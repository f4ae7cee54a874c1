"""A web-app page that floods the link opener costs the host a bounded number of
processes and threads: 3,000 concurrent plugin:shell|open calls start only the
few openers the bound allows (the others are refused at once with the refusal
text), every opener is reaped without a thread of its own, the host's memory
stays near its resting size, and an open sent right after the flood is answered
at once and goes through once the second is over. A flood of `_blank` clicks
goes through the same bound."""
import os
import stat
import tempfile
import threading

from harness import *

FLOOD = 3000
CLICKS = 500
# The bounds of the host, per web view: openers running at once, openers started
# within one second.
IN_FLIGHT = 16
PER_SECOND = 10
REFUSAL = "too many links are being opened; try again"
# How long each recording opener stays running: long enough that the flood
# overlaps with it (as a browser that takes its time to start).
OPENER_SECONDS = 4
# The host's memory may grow by this much over its resting size during the flood.
RSS_BOUND_MIB = 100

PAGE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const report = (data) => fetch('/report', {method: 'POST', body: JSON.stringify(data)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const gate = async (path) => { while ((await fetch(path)).status !== 200) await sleep(100); };
  const invoke = window.__BRIDGE_INTERNALS__.invoke;
  const outcome = (p) => p.then((v) => ({ok: v}), (e) => ({err: String(e)}));
  const timed = async (args) => {
    const start = performance.now();
    const answer = await outcome(invoke('plugin:shell|open', args));
    return {answer, ms: performance.now() - start};
  };
  if (document.readyState !== 'complete') await new Promise((r) => window.addEventListener('load', r));
  await report({ready: true});

  await gate('/go-flood');
  const start = performance.now();
  const answers = await Promise.all(Array.from({length: %(flood)d},
      (_, i) => outcome(invoke('plugin:shell|open', {path: 'https://example.org/flood/' + i}))));
  const settled = performance.now() - start;
  const tally = {};
  for (const a of answers) {
    const key = 'ok' in a ? 'ok:' + JSON.stringify(a.ok) : 'err:' + a.err;
    tally[key] = (tally[key] || 0) + 1;
  }
  const right = await timed({path: 'https://example.org/right-after'});
  await sleep(1100);
  const later = await timed({path: 'https://example.org/a-second-later'});
  await report({flooded: true, tally, settled, right, later});

  await gate('/go-clicks');
  const links = [];
  for (let i = 0; i < %(clicks)d; i++) {
    const a = document.createElement('a');
    a.href = 'https://example.org/blank/' + i;
    a.target = '_blank';
    a.textContent = 'link ' + i;
    document.body.appendChild(a);
    links.push(a);
  }
  let cancelled = 0;
  document.addEventListener('click', (e) => { if (e.defaultPrevented) cancelled++; e.preventDefault(); });
  for (const a of links) a.click();
  await report({clicked: true, cancelled});
})();
""" % {"flood": FLOOD, "clicks": CLICKS}

work = tempfile.mkdtemp(prefix="orvane-link-flood-")
calls_dir = os.path.join(work, "calls")
bin_dir = os.path.join(work, "bin")
os.makedirs(calls_dir)
os.makedirs(bin_dir)
# The recording opener writes its argument to a file of its own, then stays for a while.
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write("#!/bin/sh\nprintf '%%s' \"$1\" > %s/$$\nsleep %d\n" % (calls_dir, OPENER_SECONDS))
os.chmod(os.path.join(bin_dir, "xdg-open"), stat.S_IRWXU)


def opened(prefix):
    count = 0
    for entry in os.listdir(calls_dir):
        try:
            with open(os.path.join(calls_dir, entry)) as f:
                if f.read().startswith(prefix):
                    count += 1
        except FileNotFoundError:
            pass
    return count


class Sampler:
    """Samples the host's threads, children and memory until stopped; keeps the peaks."""

    def __init__(self, pid):
        self.pid = pid
        self.peak = {"threads": 0, "children": 0, "openers": 0, "rss_kib": 0}
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stopping.is_set():
            try:
                every, openers = children(self.pid)
                now = {"threads": proc_status(self.pid, "Threads"), "children": every, "openers": openers,
                       "rss_kib": proc_status(self.pid, "VmRSS")}
            except (FileNotFoundError, ProcessLookupError):
                return
            for key, value in now.items():
                self.peak[key] = max(self.peak[key], value)
            time.sleep(0.02)

    def stop(self):
        self.stopping.set()
        self.thread.join()
        return self.peak


def children(pid):
    """The host's child processes: (all, openers), zombies included."""
    kids = child_pids(pid)
    return len(kids), sum(name == "xdg-open" for name in kids.values())


def settle(pid):
    """Waits until no opener of the host is left (running or unreaped)."""
    wait_for(lambda: children(pid)[1] == 0, 120, "the openers to end and be reaped")


server = WebAppServer()
server.scenario(home_script=PAGE)
app = Orvane(env={"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")})
try:
    pid = app.proc.pid
    server.wait_report("ready", timeout=120)
    time.sleep(2)  # let the start-up work (update check, web processes) finish
    rest = {"threads": proc_status(pid, "Threads"), "children": children(pid)[0],
            "rss_kib": proc_status(pid, "VmRSS")}
    print("at rest: %d threads, %d child processes, %d MiB" % (rest["threads"], rest["children"],
                                                                rest["rss_kib"] // 1024), flush=True)

    sampler = Sampler(pid)
    server.scenario(home_script=PAGE, pages={"/go-flood": "go"})
    flooded = server.wait_report("flooded", timeout=300)
    peak = sampler.stop()
    print("flood of %d opens: %r in %.0f ms; peak %d threads, %d child processes (%d openers), %d MiB"
          % (FLOOD, flooded["tally"], flooded["settled"], peak["threads"], peak["children"], peak["openers"],
             peak["rss_kib"] // 1024), flush=True)
    print("open right after the flood: %r; a second later: %r" % (flooded["right"], flooded["later"]), flush=True)
    started = opened("https://example.org/flood/")
    print("openers started by the flood: %d" % started, flush=True)

    tally = flooded["tally"]
    granted = tally.get("ok:null", 0)
    refused = tally.get("err:" + REFUSAL, 0)
    check(granted + refused == FLOOD, "every flood call is answered, granted or refused with %r (%r)"
          % (REFUSAL, tally))
    check(1 <= granted <= IN_FLIGHT, "the first opens of the flood go through, at most %d (%d)"
          % (IN_FLIGHT, granted))
    check(peak["openers"] <= IN_FLIGHT, "at most %d openers ran at once (peak %d)" % (IN_FLIGHT, peak["openers"]))
    check(peak["children"] <= rest["children"] + IN_FLIGHT,
          "the host's child processes stay bounded (%d at rest, peak %d)" % (rest["children"], peak["children"]))
    # The task runtime's workers (at most 16) and the one child watch; no thread per opener.
    check(peak["threads"] <= rest["threads"] + 17,
          "the host's threads stay bounded (%d at rest, peak %d)" % (rest["threads"], peak["threads"]))
    check(peak["rss_kib"] - rest["rss_kib"] < RSS_BOUND_MIB * 1024,
          "the host's memory stays within %d MiB of rest (%d MiB at rest, peak %d MiB)"
          % (RSS_BOUND_MIB, rest["rss_kib"] // 1024, peak["rss_kib"] // 1024))
    right = flooded["right"]
    check(right["ms"] < 1000, "an open sent right after the flood is answered in under a second (%r)" % right)
    later = flooded["later"]
    check(later["answer"] == {"ok": None} and later["ms"] < 1000,
          "an open a second after the flood goes through and is answered in under a second (%r)" % later)
    wait_for(lambda: opened("https://example.org/a-second-later") == 1, 30, "the open after the flood")
    settle(pid)
    check(children(pid)[0] == rest["children"], "every opener was reaped (%d children, %d at rest)"
          % (children(pid)[0], rest["children"]))

    # The same bound for the link script: a page that clicks 500 `_blank` links.
    sampler = Sampler(pid)
    server.scenario(home_script=PAGE, pages={"/go-flood": "go", "/go-clicks": "go"})
    clicked = server.wait_report("clicked", timeout=120)
    time.sleep(1)  # the last clicks' calls reach the host
    peak = sampler.stop()
    blank = opened("https://example.org/blank/")
    print("%d _blank clicks (%d cancelled by the link script): %d openers started; peak %d threads, "
          "%d openers" % (CLICKS, clicked["cancelled"], blank, peak["threads"], peak["openers"]), flush=True)
    check(clicked["cancelled"] == CLICKS, "every _blank click is intercepted")
    check(1 <= blank <= IN_FLIGHT, "the link script's opens go through the same bound (%d started)" % blank)
    check(peak["openers"] <= IN_FLIGHT, "at most %d openers ran at once (peak %d)" % (IN_FLIGHT, peak["openers"]))
    check(peak["threads"] <= rest["threads"] + 17,
          "the host's threads stay bounded (%d at rest, peak %d)" % (rest["threads"], peak["threads"]))
    settle(pid)
    close_window(main_window())
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    shutil.rmtree(work, ignore_errors=True)
