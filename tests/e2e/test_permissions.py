"""Permission requests get the engine's prompt: a notification request of the
web app (after a real click in the page) shows the prompt bar naming the
origin and what it asks for; the test answers Allow with real key presses
(Alt+A); Notification.permission then says "granted" and `new Notification`
reaches the desktop notification service (a recording one on a private
session bus). The answer is remembered in the profile folder: after a restart
the page starts with "granted" and no prompt appears. A request from a frame
of another origin inside the web app's page, and from a page of another
origin, gets no prompt and is denied. The application's own origin is asked
as well, and Deny (Alt+D) is remembered too.

How the test sees the prompt: with ORVANE_LOG=debug the prompt writes
"permission prompt shown: <origin> <text>." when it shows a question and
"permission answered: ..." / "permission denied without prompt: ..." when it
decides."""
import json
import os
import re
import subprocess
import sys
import time
from harness import *
from notification_bus import NotificationService, PrivateBus

ORIGIN = "https://" + HOST
PROMPT_LINE = "permission prompt shown: %s wants to show notifications." % ORIGIN

# A button over the whole page: a real click on it asks for the permission
# (browsers want a user gesture for that) and, once granted, shows a notification.
ASKER = r"""
(function () {
  function report(value) { fetch('/report', {method: 'POST', body: JSON.stringify(value)}); }
  var b = document.createElement('button');
  b.textContent = 'Ask';
  b.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:9';
  b.onclick = function () {
    if (window.ASK_GEO) {
      navigator.geolocation.getCurrentPosition(function () { report({geo: 'position', run: RUN}); },
                                               function (e) { report({geo: e.code, run: RUN}); });
    }
    Notification.requestPermission().then(function (p) {
      report({asked: p, where: location.origin, run: RUN});
      if (p === 'granted') new Notification('Hello from Orvane', {body: 'run ' + RUN});
    });
  };
  document.body.appendChild(b);
  report({loaded: Notification.permission, where: location.origin, run: RUN});
})();
"""

FRAME_HOME = r"""
(function () {
  var f = document.createElement('iframe');
  f.src = 'https://elsewhere.test/frame';
  f.allow = 'geolocation';  // the page lets the frame ask for the location
  f.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;border:0;z-index:10';
  document.body.appendChild(f);
})();
"""


def asker_page(run, geo=False):
    return "<!doctype html><html><body><script>var RUN = %d; window.ASK_GEO = %s;\n%s</script></body></html>" % (
        run, "true" if geo else "false", ASKER)


bus = PrivateBus()
address = bus.address
notifications = NotificationService(bus)
server = WebAppServer()
wm = start_window_manager()
data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
app = None


def start(run, home_script, pages=None, binary=ORVANE):
    global app
    server.scenario(home_script="var RUN = %d;\n%s" % (run, home_script), pages=pages or {})
    app = Orvane(env={"ORVANE_LOG": "debug", "DBUS_SESSION_BUS_ADDRESS": address}, binary=binary)
    wid = main_window()
    return wid


def report_of(key, run, timeout=60):
    return wait_for(lambda: next((r for r in server.reports() if key in r and r.get("run") == run), None),
                    timeout, "a report with %s in run %d" % (key, run))


def click_page(wid):
    xdotool("windowactivate", "--sync", wid)
    xdotool("mousemove", "--window", wid, "300", "300")
    xdotool("click", "1")


def log_has(pattern, timeout=30):
    rx = re.compile(pattern, re.M)
    return wait_for(lambda: rx.search(app.output()), timeout, "the log line /%s/" % pattern)


def stop_app(wid):
    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")


GARBAGE = '{"version": 1, "origins": {"https://app.orvane.test": '
identifier = subprocess.run([sys.executable, os.path.join(SOURCE_DIR, "tools/identifier.py"), HOST],
                            capture_output=True, text=True, check=True).stdout.strip()
profile_dir = os.path.join(data_home, identifier)
os.makedirs(profile_dir)
with open(os.path.join(profile_dir, "permissions.json"), "w") as f:
    f.write(GARBAGE)

try:
    # Run 1: an unreadable answers file is reported and set aside; the prompt,
    # answered Allow with the keyboard.
    wid = start(1, ASKER)
    check(report_of("loaded", 1)["loaded"] == "default", "a new profile starts with Notification.permission 'default'")
    click_page(wid)
    log_has(re.escape(PROMPT_LINE) + "$")
    check(not any("asked" in r for r in server.reports()), "the page waits while the prompt is open")
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+a")
    check(report_of("asked", 1)["asked"] == "granted", "Allow grants the request")
    got = wait_for(lambda: [n for n in notifications.calls("Notify") if n["summary"] == "Hello from Orvane"], 30,
                   "the notification on the session bus")
    check(got[0]["body"] == ORIGIN + "\nrun 1",
          "new Notification(...) reaches the desktop notification service under the page's origin (%r)" % got[0])
    profile = [d for d in os.listdir(data_home) if d.endswith(".desktop")]
    check(len(profile) == 1, "one profile folder (%s)" % profile)
    stored = json.load(open(os.path.join(data_home, profile[0], "permissions.json")))
    check(stored == {"version": 1, "origins": {ORIGIN: {"notifications": "allow"}}},
          "the answer is remembered in the profile folder (%r)" % stored)
    check(re.search(r"\[orvane error\] the remembered permission answers in .*permissions\.json cannot be used "
                    r"\(not valid JSON\)", app.output()), "the unreadable answers file is reported on standard error")
    check(open(os.path.join(profile_dir, "permissions.json.corrupt")).read() == GARBAGE,
          "the unreadable answers file is kept as permissions.json.corrupt")
    stop_app(wid)

    # Run 2: remembered, no prompt.
    wid = start(2, ASKER)
    check(report_of("loaded", 2)["loaded"] == "granted", "after a restart Notification.permission is 'granted'")
    click_page(wid)
    check(report_of("asked", 2)["asked"] == "granted", "a new request is granted")
    wait_for(lambda: [n for n in notifications.calls("Notify") if n["body"] == ORIGIN + "\nrun 2"], 30,
             "the second run's notification")
    check("permission prompt shown" not in app.output(), "no prompt appears after the restart")
    stop_app(wid)

    # Run 3: a frame of another origin inside the web app's page. WebKit itself
    # refuses such a frame's notification request; the location request, which
    # the page delegates to the frame, reaches the host, which cannot tell the
    # frame from the page and so denies it.
    wid = start(3, FRAME_HOME, pages={"/frame": asker_page(3, geo=True)})
    frame = report_of("loaded", 3)
    check(frame["where"] == "https://elsewhere.test", "the frame of another origin is loaded (%r)" % frame)
    click_page(wid)
    asked = report_of("asked", 3)
    check(asked["asked"] == "denied" and asked["where"] == "https://elsewhere.test",
          "the other origin's frame is denied notifications (%r)" % asked)
    geo = report_of("geo", 3)
    check(geo["geo"] == 1, "the other origin's frame is denied the location (PERMISSION_DENIED) (%r)" % geo)
    log_has(r"permission denied without prompt: %s geolocation: a frame of another origin is in the page"
            % re.escape(ORIGIN))
    time.sleep(1)
    check("permission prompt shown" not in app.output(), "the other origin's frame gets no prompt")
    stop_app(wid)

    # Run 4: the window navigated to a page of another origin.
    wid = start(4, "location.href = 'https://elsewhere.test/top';", pages={"/top": asker_page(4)})
    check(report_of("loaded", 4)["where"] == "https://elsewhere.test", "the window shows the other origin's page")
    click_page(wid)
    asked = report_of("asked", 4)
    check(asked["asked"] == "denied", "a page of another origin is denied (%r)" % asked)
    time.sleep(1)
    check("permission prompt shown" not in app.output(), "a page of another origin gets no prompt")
    check(not [n for n in notifications.calls("Notify") if n["body"].endswith(("run 3", "run 4"))],
          "no notification from another origin")
    stop_app(wid)
    stored = json.load(open(os.path.join(data_home, profile[0], "permissions.json")))
    check(stored == {"version": 1, "origins": {ORIGIN: {"notifications": "allow"}}},
          "denials without a prompt are not remembered (%r)" % stored)

    # Run 5: the application's own origin is asked too; Deny (Alt+D) is remembered.
    wid = start(5, "location.href = 'bridge://localhost/?case=permission_prompt';", binary=ORVANE_TEST_FRONTEND)
    own = wait_for(lambda: next((r for r in server.reports() if "ownLoaded" in r), None), 60, "the own page")
    check(own == {"ownLoaded": "default", "where": "bridge://localhost", "received_at": own["received_at"]},
          "the application's own page starts with 'default' (%r)" % own)
    click_page(wid)
    log_has(re.escape("permission prompt shown: bridge://localhost wants to show notifications.") + "$")
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+d")
    asked = wait_for(lambda: next((r for r in server.reports() if "ownAsked" in r), None), 30, "the own answer")
    check(asked["ownAsked"] == "denied", "Deny denies the request (%r)" % asked)
    stop_app(wid)
    stored = json.load(open(os.path.join(data_home, profile[0], "permissions.json")))
    check(stored == {"version": 1, "origins": {ORIGIN: {"notifications": "allow"},
                                               "bridge://localhost": {"notifications": "deny"}}},
          "the denial is remembered beside the earlier answer (%r)" % stored)
finally:
    if app:
        app.kill()
    server.stop()
    notifications.stop()
    bus.stop()
    wm.terminate()
