"""A page that floods the message channel without the invoke key costs the host
nothing that lasts: messages of the size limit, `{},` repeated inside the payload
and a wrong key, posted from the top document and then tried from a
`sandbox="allow-scripts"` srcdoc frame, leave the host's memory, threads, child
processes and open files near where they were at rest, and a granted call sent
right after each flood (plugin:shell|open, answered by a recording opener) is
answered within a second. The frame finds no message channel at all: the
channel exists in the top document only."""
import os
import stat
import tempfile

from harness import *

MESSAGE_BYTES = (16 << 20) + (64 << 10)  # the size limit of a page message
TOP_MESSAGES = 24
FRAME_MESSAGES = 40
# What the host may grow by over its resting size, during a flood and after it.
PEAK_BOUND_MIB = 100
HELD_BOUND_MIB = 50
# Extra threads, child processes and open files the host may hold after a flood.
THREADS_BOUND = 8
CHILDREN_BOUND = 2
FILES_BOUND = 16
# Lines on standard error about messages without the key, however many come.
KEY_LINES_BOUND = 5
# The program is stopped if it grows past this, so a failing run cannot take
# the machine's memory.
GUARD_MIB = 4096
ANSWER_TIMEOUT = 240

# The flood message, made in the document that posts it: an envelope of exactly
# `bytes` bytes whose payload is `{},` repeated and whose key is wrong.
MAKE_FLOOD = r"""
function floodMessage(bytes) {
  const head = '{"cmd":"plugin:shell|open","callback":1,"error":2,"payload":[';
  const tail = '{}],"__BRIDGE_INVOKE_KEY__":"00000000000000000000"}';
  const fill = bytes - head.length - tail.length;
  return head + '{},'.repeat(Math.floor(fill / 3)) + ' '.repeat(fill % 3) + tail;
}
"""

FRAME_DOC = r"""<!doctype html><script>
%s
let posted = 0, refused = [];
const channel = typeof window.ipc;
let reachTop = 'reachable';
try { void window.top.ipc.postMessage; } catch (e) { reachTop = e.name; }
if (channel === 'object') {
  const message = floodMessage(%d);
  for (let i = 0; i < %d; i++) {
    try { window.ipc.postMessage(message); posted += 1; } catch (e) { refused.push(e.message); }
  }
}
parent.postMessage({frameDone: true, channel, reachTop, posted, refused: refused.slice(0, 2)}, '*');
</script>""" % (MAKE_FLOOD, MESSAGE_BYTES, FRAME_MESSAGES)

PAGE_SCRIPT = r"""
(async function () {
  if (location.pathname !== '/home') return;
  %s
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const waitFor = async (path) => { while ((await fetch(path)).status !== 200) await sleep(100); };
  const internals = window.__BRIDGE_INTERNALS__;
  async function grantedCall(name) {
    const started = performance.now();
    const answer = await internals.invoke('plugin:shell|open', {path: 'https://example.org/' + name})
      .then((v) => ['resolved', v], (e) => ['rejected', String(e)]);
    return {answer, ms: performance.now() - started};
  }
  await report({ready: (await grantedCall('rest')).answer});

  await waitFor('/go-top');
  const message = floodMessage(%d);
  let posted = 0;
  const refused = [];
  for (let i = 0; i < %d; i++) {
    try { window.ipc.postMessage(message); posted += 1; } catch (e) { refused.push(e.message); }
  }
  const afterTop = await grantedCall('after-top');
  await report({top: {posted, refused: refused.slice(0, 2), call: afterTop}});

  await waitFor('/go-frame');
  const frameDone = new Promise((resolve) => window.addEventListener('message', (e) => {
    if (e.data && e.data.frameDone) resolve(e.data);
  }));
  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = %s;
  document.body.appendChild(frame);
  const fromFrame = await frameDone;
  const afterFrame = await grantedCall('after-frame');
  await report({frame: {...fromFrame, call: afterFrame}});
})();
""" % (MAKE_FLOOD, MESSAGE_BYTES, TOP_MESSAGES, json.dumps(FRAME_DOC).replace("</", "<\\/"))  # stays in its <script>


def children(pid):
    """Every process below `pid`, at any depth."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parents[int(entry)] = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                pass
    found, frontier = set(), {pid}
    while frontier:
        frontier = {p for p, parent in parents.items() if parent in frontier and p not in found}
        found |= frontier
    return found


def facts(pid):
    return {"rss": proc_status(pid, "VmRSS") // 1024, "threads": proc_status(pid, "Threads"),
            "children": len(children(pid)), "files": len(os.listdir(f"/proc/{pid}/fd"))}


def watch(app, server, key):
    """The host's peak RSS (MiB) until the page reports `key`, and the report;
    the report is None when the program had to be stopped or the page gave up."""
    peak = 0
    end = time.monotonic() + ANSWER_TIMEOUT
    while time.monotonic() < end:
        if not app.running():
            fail("the program ended during the flood; its output:\n" + app.output()[-3000:])
        peak = max(peak, proc_status(app.proc.pid, "VmRSS") // 1024)
        if peak > GUARD_MIB:
            return peak, None
        found = [r for r in server.reports() if isinstance(r, dict) and key in r]
        if found:
            return peak, found[0][key]
        time.sleep(0.1)
    return peak, None


work = tempfile.mkdtemp(prefix="orvane-flood-")
bin_dir = os.path.join(work, "bin")
os.makedirs(bin_dir)
# The opener the granted call starts: it records nothing and ends at once.
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write("#!/bin/sh\nexit 0\n")
os.chmod(os.path.join(bin_dir, "xdg-open"), stat.S_IRWXU)

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
app = Orvane(env={"PATH": bin_dir + os.pathsep + os.environ["PATH"]})
try:
    ready = server.wait_report("ready", timeout=120)["ready"]
    check(ready == ["resolved", None], "the granted call is answered at rest (%r)" % (ready,))
    time.sleep(2)
    rest = facts(app.proc.pid)
    print("at rest: %r" % rest, flush=True)

    for phase, go, count in (("top", "/go-top", TOP_MESSAGES), ("frame", "/go-frame", FRAME_MESSAGES)):
        pages = {"/go-top": "go"}
        if phase == "frame":
            pages["/go-frame"] = "go"
        server.scenario(home_script=PAGE_SCRIPT, pages=pages)
        peak, seen = watch(app, server, phase)
        if seen is None:
            fail("%s flood: no answer to the granted call (host peak %d MiB, %d MiB at rest)"
                 % (phase, peak, rest["rss"]))
        time.sleep(3)
        held = facts(app.proc.pid)
        print("%s flood of %d messages of %d bytes: page %r; host peak %d MiB, then %r"
              % (phase, count, MESSAGE_BYTES, {k: v for k, v in seen.items() if k != "call"}, peak, held),
              flush=True)
        call = seen["call"]
        print("%s flood: the granted call was answered after %.0f ms" % (phase, call["ms"]), flush=True)
        if phase == "top":
            check(seen["posted"] == TOP_MESSAGES and seen["refused"] == [],
                  "the top document posts every message (a wrong key is not an error it sees) (%r)" % seen)
        else:
            check(seen["channel"] == "undefined" and seen["posted"] == 0,
                  "a sandboxed frame has no message channel (%r)" % seen)
            check(seen["reachTop"] == "SecurityError",
                  "nor can it reach the top document's channel (%r)" % seen["reachTop"])
        check(call["answer"] == ["resolved", None], "the granted call after the %s flood is answered (%r)"
              % (phase, call["answer"]))
        check(call["ms"] < 1000, "the granted call after the %s flood is answered within a second (%.0f ms)"
              % (phase, call["ms"]))
        check(peak - rest["rss"] < PEAK_BOUND_MIB, "the host's memory stays within %d MiB of rest during the "
              "%s flood (peak %d MiB, rest %d MiB)" % (PEAK_BOUND_MIB, phase, peak, rest["rss"]))
        check(held["rss"] - rest["rss"] < HELD_BOUND_MIB, "and within %d MiB after it (%d MiB)"
              % (HELD_BOUND_MIB, held["rss"]))
        check(held["threads"] - rest["threads"] <= THREADS_BOUND, "threads stay bounded (%d at rest, %d after)"
              % (rest["threads"], held["threads"]))
        check(held["children"] - rest["children"] <= CHILDREN_BOUND,
              "child processes stay bounded (%d at rest, %d after)" % (rest["children"], held["children"]))
        check(held["files"] - rest["files"] <= FILES_BOUND, "open files stay bounded (%d at rest, %d after)"
              % (rest["files"], held["files"]))
    lines = [l for l in app.output().splitlines() if "invoke key" in l]
    check(0 < len(lines) <= KEY_LINES_BOUND, "standard error tells of the dropped messages in a few lines (%d)"
          % len(lines))
finally:
    app.kill()
    server.stop()
