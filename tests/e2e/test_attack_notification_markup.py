"""Attack: notification text as markup, and a notification flood. With
notifications allowed for the web app, a page shows a notification whose body
is markup (a clickable file: link, an image of a local file) to a desktop
notification service that renders markup and hyperlinks (a recording one on a
private session bus). The host asks the service's capabilities before its
first notification, and the service receives the body as text: every markup
character escaped, so nothing clickable or loaded survives, and the page's
origin on the body's first line. Then the page calls `new Notification` 3,000
times with 64 KiB bodies: the service receives at most the bound of
notifications one web view may have on the desktop, the page hears a close
for each refused one, the host's memory, threads and child processes stay
where they were, and a granted call (plugin:shell|open) sent right after is
answered within a second."""
import json
import os
import re
import stat
import subprocess
import sys
import tempfile
import time

from harness import *
from notification_bus import NotificationService, PrivateBus

ORIGIN = "https://" + HOST
# The most notifications of one web view on the desktop or on their way there (the host's bound).
HELD_BOUND = 32
TEXT_BOUND = 64 << 10  # the longest title or body shown
FLOOD = 3000
ATTACK_BODY = ('Your session ended. <a href="file:///etc/passwd">Sign in again</a> '
               '<img src="file:///etc/hosts" alt="x"> & \'more\'')
ESCAPED_BODY = ("Your session ended. &lt;a href=&quot;file:///etc/passwd&quot;&gt;Sign in again&lt;/a&gt; "
                "&lt;img src=&quot;file:///etc/hosts&quot; alt=&quot;x&quot;&gt; &amp; &#39;more&#39;")

PAGE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const FLOOD = %d;
  const markup = new Notification('Update ready', {body: %s});
  const markupEvents = [];
  markup.onshow = () => markupEvents.push('show');
  markup.onclose = () => markupEvents.push('close');
  // A body over the bound.
  const long = new Notification('too long', {body: 'y'.repeat(%d + 1)});
  const longEvents = [];
  long.onshow = () => longEvents.push('show');
  long.onclose = () => longEvents.push('close');
  await sleep(3000);
  await report({ready: true, permission: Notification.permission, markupEvents, longEvents});

  while ((await fetch('/go')).status !== 200) await sleep(100);
  const body = 'x'.repeat(64 << 10);
  const seen = {show: 0, close: 0, error: 0};
  const started = performance.now();
  for (let i = 0; i < FLOOD; i++) {
    const n = new Notification('flood ' + i, {body});
    n.onshow = () => seen.show++;
    n.onclose = () => seen.close++;
    n.onerror = () => seen.error++;
    if (i %% 100 === 99) await sleep(0);
  }
  const issued = performance.now() - started;
  // Let the host answer every one of them: until nothing changes for 3 s (or 120 s passed).
  let last = '', still = 0;
  for (let t = 0; t < 240 && still < 6; t++) {
    await sleep(500);
    const now = JSON.stringify(seen);
    still = now === last ? still + 1 : 0;
    last = now;
  }
  await report({flooded: true, seen, issuedMs: Math.round(issued)});

  while ((await fetch('/after')).status !== 200) await sleep(100);
  const t0 = performance.now();
  let answer;
  try {
    answer = ['resolved', await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open',
                                                                    {path: 'https://example.org/after-flood'})];
  } catch (e) {
    answer = ['rejected', String(e)];
  }
  await report({granted: answer, ms: performance.now() - t0});
})();
""" % (FLOOD, json.dumps(ATTACK_BODY), TEXT_BOUND)


def open_files(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


work = tempfile.mkdtemp(prefix="orvane-notify-")
calls_dir = os.path.join(work, "calls")
bin_dir = os.path.join(work, "bin")
os.makedirs(calls_dir)
os.makedirs(bin_dir)
opener = os.path.join(bin_dir, "xdg-open")
with open(opener, "w") as f:
    f.write("#!/bin/sh\nprintf '%%s' \"$1\" > %s/$$.tmp && mv %s/$$.tmp %s/$$.call\n" % (calls_dir, calls_dir, calls_dir))
os.chmod(opener, stat.S_IRWXU)

# Notifications are allowed for the web app, as after the user answered Allow.
data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
identifier = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "tools/identifier.py"), HOST],
                            capture_output=True, text=True, check=True).stdout.strip()
os.makedirs(os.path.join(data_home, identifier))
with open(os.path.join(data_home, identifier, "permissions.json"), "w") as f:
    json.dump({"version": 1, "origins": {ORIGIN: {"notifications": "allow"}}}, f)

bus = PrivateBus()
service = NotificationService(bus, "--capabilities", "body,body-markup,body-hyperlinks,actions")
server = WebAppServer()
server.scenario(home_script=PAGE)
app = Orvane(env={"DBUS_SESSION_BUS_ADDRESS": bus.address, "PATH": bin_dir + os.pathsep + os.environ["PATH"]})
try:
    ready = server.wait_report("ready", timeout=120)
    check(ready["permission"] == "granted", "the web app may show notifications (%r)" % ready)
    markup = wait_for(lambda: [c for c in service.calls("Notify") if c["summary"] == "Update ready"], 30,
                      "the markup notification on the session bus")[0]
    print("the service received: summary %r, body %r, app name %r" % (markup["summary"], markup["body"],
                                                                      markup["app_name"]), flush=True)
    order = [c["call"] for c in list(service.seen) if c["call"] in ("GetCapabilities", "Notify")]
    time.sleep(2)  # the host at rest
    pid = app.proc.pid
    rest = {"rss": proc_status(pid, "VmRSS"), "threads": proc_status(pid, "Threads"), "children": len(child_pids(pid)),
            "files": open_files(pid)}

    server.scenario(home_script=PAGE, pages={"/go": "go"})
    flooded = server.wait_report("flooded", timeout=240)
    time.sleep(2)
    peak_rss = proc_status(pid, "VmHWM")
    after = {"rss": proc_status(pid, "VmRSS"), "threads": proc_status(pid, "Threads"), "children": len(child_pids(pid)),
             "files": open_files(pid)}
    flood_notifies = [c for c in service.calls("Notify") if c["summary"].startswith("flood ")]
    print("flood of %d: the page saw %r (issued in %d ms); the service got %d flood notifications; host at rest %r, "
          "after %r (KiB), peak RSS %d KiB" % (FLOOD, flooded["seen"], flooded["issuedMs"], len(flood_notifies), rest,
                                              after, peak_rss), flush=True)

    server.scenario(home_script=PAGE, pages={"/go": "go", "/after": "go"})
    granted = server.wait_report("granted", timeout=60)
    print("granted call after the flood: %r in %.0f ms" % (granted["granted"], granted["ms"]), flush=True)

    # The markup notification.
    check(order[:1] == ["GetCapabilities"], "the host asks the service's capabilities before it notifies (%r)" % order[:3])
    check(markup["body"] == ORIGIN + "\n" + ESCAPED_BODY,
          "the body reaches the service as escaped text under the page's origin (%r)" % markup["body"])
    check("<" not in markup["body"] and ">" not in markup["body"], "no markup survives in the body")
    check(ready["markupEvents"] == ["show"], "the page hears its notification shown (%r)" % ready["markupEvents"])
    check(ready["longEvents"][-1:] == ["close"], "a notification whose body is over the bound is closed (%r)"
          % ready["longEvents"])
    check(not [c for c in service.calls("Notify") if c["summary"] == "too long"], "it never reaches the service")
    check(re.search(r"\[orvane warn\] a notification of %s is refused: its text is longer than %d bytes"
                    % (re.escape(ORIGIN), TEXT_BOUND), app.output()), "its refusal is written to standard error")

    # The flood.
    check(len(flood_notifies) == HELD_BOUND - 1,
          "the service gets the flood's notifications up to the bound, the markup one counted (%d)"
          % len(flood_notifies))
    check(all(c["body_length"] <= 1100 for c in flood_notifies), "each body is sent cut to what a desktop shows")
    seen = flooded["seen"]
    check(seen["close"] == FLOOD - len(flood_notifies) and seen["error"] == 0,
          "every refused notification is closed for the page, no shown one is (%r)" % seen)
    refusals = re.findall(r"\[orvane warn\] notifications of %s are refused: %d of its notifications are on the "
                          r"desktop or on their way there" % (re.escape(ORIGIN), HELD_BOUND), app.output())
    check(1 <= len(refusals) <= 1 + flooded["issuedMs"] // 10000 + 1,
          "the refusal is written to standard error, not once per refused notification (%d lines)" % len(refusals))
    check(after["rss"] - rest["rss"] < 64 * 1024,
          "the host's memory stays within 64 MiB of its rest (%d -> %d KiB)" % (rest["rss"], after["rss"]))
    check(after["threads"] <= rest["threads"] + 4, "the host's threads stay bounded (%r)" % after)
    check(after["children"] <= rest["children"], "no child processes are left (%r)" % after)
    check(after["files"] <= rest["files"] + 8, "no open files are left (%r)" % after)

    # The granted call.
    check(granted["granted"] == ["resolved", None] and granted["ms"] < 1000,
          "a granted call sent right after is answered within a second (%r, %.0f ms)" % (granted["granted"],
                                                                                         granted["ms"]))
    wait_for(lambda: [n for n in os.listdir(calls_dir) if n.endswith(".call")], 30, "the opener")
    opened = [open(os.path.join(calls_dir, n)).read() for n in os.listdir(calls_dir) if n.endswith(".call")]
    check(opened == ["https://example.org/after-flood"], "the opener got the address (%r)" % opened)
finally:
    print("the program's lines about notifications:\n" +
          "\n".join(line for line in app.output().splitlines() if "notification" in line), flush=True)
    app.kill()
    server.stop()
    service.stop()
    bus.stop()
