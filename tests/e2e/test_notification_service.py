"""Notifications follow the desktop's notification service as it comes and
goes (recording services on a private session bus, one program run):
- a service that renders markup is asked its capabilities and gets the body
  escaped;
- when another process takes its place (one that shows plain text), what the
  old one showed is closed for the page, the new one is asked again, and it
  gets the body as written;
- with no service at all, a notification is closed for the page and the
  reason written to standard error;
- a service that does not answer holds at most the bound of notifications;
  the rest are refused at once, and the held ones are given up (closed for the
  page) when their calls time out."""
import json
import os
import re
import subprocess
import sys
import time

from harness import *
from notification_bus import NotificationService, PrivateBus

ORIGIN = "https://" + HOST
HELD_BOUND = 32  # notifications of one web view on the desktop or on their way there
SLOW = 100

PAGE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const step = async (name) => { while ((await fetch('/' + name)).status !== 200) await sleep(100); };
  const events = {};
  const show = (title, body) => {
    const n = new Notification(title, {body});
    events[title] = [];
    n.onshow = () => events[title].push('show');
    n.onclose = () => events[title].push('close');
  };
  const closed = (prefix) => Object.keys(events).filter((t) => t.startsWith(prefix) && events[t].includes('close')).length;

  show('one', '<b>one</b>');
  await sleep(1500);
  await report({step: 'markup', events});
  await step('plain');
  show('two', '<b>two</b>');
  await sleep(1500);
  await report({step: 'plain', events});
  await step('none');
  show('three', 'three');
  await sleep(1500);
  await report({step: 'none', events});
  await step('slow');
  for (let i = 0; i < %d; i++) show('slow ' + i, 'slow');
  await sleep(2000);
  await report({step: 'slow', closed: closed('slow ')});
  for (let t = 0; t < 300 && closed('slow ') < %d; t++) await sleep(100);
  await report({step: 'timed out', closed: closed('slow ')});
})();
""" % (SLOW, SLOW)

data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
identifier = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "tools/identifier.py"), HOST],
                            capture_output=True, text=True, check=True).stdout.strip()
os.makedirs(os.path.join(data_home, identifier))
with open(os.path.join(data_home, identifier, "permissions.json"), "w") as f:
    json.dump({"version": 1, "origins": {ORIGIN: {"notifications": "allow"}}}, f)

bus = PrivateBus()
services = [NotificationService(bus, "--capabilities", "body,body-markup,body-hyperlinks")]
server = WebAppServer()
server.scenario(home_script=PAGE)
app = Orvane(env={"DBUS_SESSION_BUS_ADDRESS": bus.address})


def step_report(name, timeout=60):
    return wait_for(lambda: next((r for r in server.reports() if r.get("step") == name), None), timeout,
                    "the page's report of step %s" % name)


def go(*steps):
    server.scenario(home_script=PAGE, pages={"/" + s: "go" for s in steps})


try:
    markup = step_report("markup", 120)
    first = services[0]
    check([c["call"] for c in first.seen][:2] == ["GetCapabilities", "Notify"],
          "the first service is asked its capabilities, then notified (%r)" % [c["call"] for c in first.seen])
    check(first.calls("Notify")[0]["body"] == ORIGIN + "\n&lt;b&gt;one&lt;/b&gt;",
          "it gets the body escaped (%r)" % first.calls("Notify")[0]["body"])
    check(markup["events"]["one"] == ["show"], "the page hears its notification shown (%r)" % markup["events"])

    # Another process takes the name: one that shows plain text.
    first.stop()
    services.append(NotificationService(bus, "--capabilities", "body"))
    second = services[1]
    go("plain")
    plain = step_report("plain")
    check([c["call"] for c in second.seen] == ["GetCapabilities", "Notify"],
          "the new service is asked its capabilities again, then notified (%r)" % second.seen)
    check(second.calls("Notify")[0]["body"] == ORIGIN + "\n<b>two</b>",
          "it gets the body as written (%r)" % second.calls("Notify")[0]["body"])
    check(plain["events"]["one"] == ["show", "close"], "what the old service showed is closed for the page (%r)"
          % plain["events"])

    # No service.
    second.stop()
    go("plain", "none")
    none = step_report("none")
    check(none["events"]["three"][-1:] == ["close"], "with no service the notification is closed (%r)"
          % none["events"])
    check(re.search(r"\[orvane warn\] a notification was not shown: no notification service \(.*ServiceUnknown",
                    app.output()), "and the reason is written to standard error")

    # A service that never answers Notify within the host's time.
    services.append(NotificationService(bus, "--capabilities", "body", "--notify-delay", "60"))
    slow_service = services[2]
    go("plain", "none", "slow")
    slow = step_report("slow")
    time.sleep(1)
    sent = len([c for c in slow_service.calls("Notify") if c["summary"].startswith("slow ")])
    check(sent == HELD_BOUND, "a stalled service is sent no more than the bound (%d)" % sent)
    check(slow["closed"] == SLOW - HELD_BOUND, "the rest are refused at once (%d closed)" % slow["closed"])
    later = step_report("timed out", 60)
    check(later["closed"] == SLOW, "the held ones are closed when their calls time out (%d)" % later["closed"])
    check(app.running(), "the program keeps running")
finally:
    print("the program's lines about notifications:\n" +
          "\n".join(line for line in app.output().splitlines() if "notification" in line), flush=True)
    app.kill()
    server.stop()
    for s in services:
        s.stop()
    bus.stop()
