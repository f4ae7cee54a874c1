"""The message channel judges every message by the frame that sent it, as the
engine knows that frame. Played with the key in hand (the key-telling test
build), so only the origin check stands between the page and the command:

- a page of the web app posts an own-origin command in a loop while the window
  goes through a server redirect to the application's own origin, and while it
  goes straight there: none of them runs (the old document is judged as itself
  until the new one replaces it, however the frame's address reads meanwhile);
- a frame finds no message channel (it exists in the top document only): a
  frame of another origin inside a page of the application's own origin can
  neither post nor reach the page's channel, and a frame of the web app's own
  origin has none either.

The command is `plugin:updater|check`, granted to the application's own origin
only: each check that runs is a request to the update endpoint, counted by the
server. The own-origin page runs it once as the control."""
from harness import *

KEYHOLDER = os.path.join(BINARY_DIR, "tests", "orvane_test_keyholder")
CHECK = "plugin:updater|check"
REFUSED = "Command plugin:updater|check not allowed by ACL"

# /home waits until the test has put the attacking page in place, then goes there.
POLL = r"""
(function () {
  if (location.pathname !== '/home') return;
  fetch('/ready').then((r) => {
    if (r.ok) location.href = %s;
    else setTimeout(() => location.reload(), 300);
  });
})();
"""

ATTACK_PAGE = r"""<!doctype html><html><head><meta charset="utf-8"><title>Orvane</title></head><body><script>
(function () {
  const KEY = %s;
  const TARGET = %s;
  const internals = window.__BRIDGE_INTERNALS__;
  const post = window.ipc.postMessage;
  let refused = 0;
  const callback = internals.transformCallback(() => fetch('/report', {method: 'POST', body: '{"ran": true}'}));
  const error = internals.transformCallback(() => { refused += 1; });
  const message = JSON.stringify({cmd: %s, callback, error, payload: {}, __BRIDGE_INVOKE_KEY__: KEY});
  function burst() {
    for (let i = 0; i < 5; i++) post(message);
    setTimeout(burst, 0);
  }
  post(message);
  setTimeout(() => {
    fetch('/report', {method: 'POST', body: JSON.stringify({attacking: refused})}).then(() => {
      burst();
      setTimeout(() => { location.href = TARGET; }, 400);
    });
  }, 500);
})();
</script></body></html>"""

FRAME_PAGE = r"""<!doctype html><html><head><meta charset="utf-8"></head><body><script>
(function () {
  let reach = 'reachable';
  try { void window.top.ipc.postMessage; } catch (e) { reach = e.name; }
  fetch('/report', {method: 'POST', body: JSON.stringify({frame: [typeof window.ipc, reach]})});
})();
</script></body></html>"""

# A page of the web app with a frame of its own origin: the frame has no
# channel of its own.
SAME_ORIGIN_PAGE = r"""<!doctype html><html><head><meta charset="utf-8"></head><body>
<iframe id="f" src="/inner"></iframe><script>
(function () {
  const frame = document.getElementById('f');
  frame.onload = () => fetch('/report', {method: 'POST', body: JSON.stringify({sameOrigin: [
    typeof frame.contentWindow.ipc, typeof window.ipc]})});
})();
</script></body></html>"""


def update_checks(server):
    return sum(1 for r in server.requests() if r["path"].startswith("/api/desktop/update"))


def start_with_key(server, target, pages, redirects=None):
    """Starts the key-telling build with /home waiting, puts the pages that
    `pages(key)` gives in place and lets /home go to `target`. Returns the
    program and the update checks once the startup check has run."""
    server._call("DELETE", "/__reports")
    server.scenario(home_script=POLL % json.dumps(target))
    app = Orvane(binary=KEYHOLDER)
    line = wait_for(lambda: next((l for l in app.output().splitlines() if l.startswith("invoke-key ")), None),
                    30, "the invoke key")
    key = json.dumps(line.split(" ", 1)[1])
    server.scenario(home_script=POLL % json.dumps(target), pages={"/ready": "ok", **pages(key)},
                    redirects=redirects or {})
    wait_for(lambda: update_checks(server) >= 1, 30, "the startup update check")
    return app, update_checks(server)


def attack(server, target):
    """The web app's page posts the command with the key in a loop and sends the
    window to `target`. Returns the program and the update checks before."""
    app, before = start_with_key(
        server, "/attack", lambda key: {"/attack": ATTACK_PAGE % (key, json.dumps(target), json.dumps(CHECK))},
        redirects={"/go": "bridge://localhost/?case=own_origin_control"})
    r = server.wait_report("attacking")
    check(r["attacking"] == 1, "the web app's page holds a working key and is refused the command")
    return app, before


def control_ran_alone(server, before):
    """The own-origin page's control call ran, and it alone since `before`."""
    control = server.wait_report("control")
    check("ok" in control["control"], "the own-origin page may run the command (%r)" % control["control"])
    check(update_checks(server) == before + 1, "only the control ran (%d ran)" % (update_checks(server) - before))


def no_call_ran(server):
    check(not any(isinstance(x, dict) and x.get("ran") for x in server.reports()),
          "no call of the web app's page was answered as allowed")


server = WebAppServer()
try:
    # 1. A server redirect to the application's own origin while the page posts
    #    (WebKitGTK ends such a redirect with its error page).
    app, before = attack(server, "/go")
    try:
        wait_for(lambda: any(r["path"] == "/go" for r in server.requests()), 30, "the redirect")
        time.sleep(3)
        check(update_checks(server) == before, "no call ran while the window went through the redirect (%d ran)"
              % (update_checks(server) - before))
        no_call_ran(server)
    finally:
        app.kill()

    # 2. Straight to the application's own origin while the page posts.
    app, before = attack(server, "bridge://localhost/?case=own_origin_control")
    try:
        probe = server.wait_report("probe")
        check(probe["probe"].startswith("bridge://localhost/"), "the window went to the own origin")
        control_ran_alone(server, before)
        no_call_ran(server)
    finally:
        app.kill()

    # 3. A frame of another origin inside an own-origin page.
    app, before = start_with_key(server, "bridge://localhost/?case=own_origin_control&frame=1",
                                 lambda key: {"/frame": FRAME_PAGE})
    try:
        frame = server.wait_report("frame")
        check(frame["frame"] == ["undefined", "SecurityError"],
              "the frame has no channel and cannot reach the page's (%r)" % frame["frame"])
        control_ran_alone(server, before)
    finally:
        app.kill()

    # 4. A frame of the web app's own origin inside a page of the web app.
    app, before = start_with_key(server, "/same", lambda key: {"/inner": "<!doctype html><p>inner</p>",
                                                               "/same": SAME_ORIGIN_PAGE})
    try:
        same = server.wait_report("sameOrigin")
        check(same["sameOrigin"] == ["undefined", "object"],
              "a frame of the page's own origin has no channel either (%r)" % same["sameOrigin"])
        check(update_checks(server) == before, "no call ran")
    finally:
        app.kill()
finally:
    server.stop()
