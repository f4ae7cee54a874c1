"""Every request is checked against the permission table: the web app (a remote
origin) may call only the link opener; pages of the application's own origin may
call the commands granted to them; anything else is refused with the ACL text."""
from harness import *

REMOTE = r"""
(async function () {
  async function outcome(cmd, args) {
    try { return {ok: await window.__BRIDGE_INTERNALS__.invoke(cmd, args || {})}; }
    catch (e) { return {err: String(e)}; }
  }
  if (location.pathname !== '/home') return;
  await fetch('/report', {method: 'POST', body: JSON.stringify({remote: true,
    shellOpen: await outcome('plugin:shell|open', {path: 'https://example.org/'}),
    windowTitle: await outcome('plugin:window|title')})});
  location.href = 'bridge://localhost/?case=authorization';
})();
"""


def refused(outcome, cmd):
    return outcome.get("err") == f"Command {cmd} not allowed by ACL"


def passed_the_check(outcome):
    return "ok" in outcome or "not allowed by ACL" not in outcome.get("err", "")


server = WebAppServer()
server.scenario(home_script=REMOTE)
app = Orvane(binary=ORVANE_TEST_FRONTEND)
try:
    remote = server.wait_report("remote")
    check(passed_the_check(remote["shellOpen"]), "the web app may call plugin:shell|open (%s)" % remote["shellOpen"])
    check(refused(remote["windowTitle"], "plugin:window|title"), "the web app is refused plugin:window|title (%s)"
          % remote["windowTitle"])
    local = server.wait_report("local")
    check(local["origin"] == "bridge://localhost", "the test page runs on the application's own origin")
    check(passed_the_check(local["shellOpen"]), "the own origin may call plugin:shell|open")
    check(passed_the_check(local["windowTitle"]), "the own origin may call plugin:window|title (%s)"
          % local["windowTitle"])
    check(refused(local["notGranted"], "plugin:window|set_title"), "a command outside the grants is refused (%s)"
          % local["notGranted"])
    check(local["basename"] == {"ok": "report.txt"}, "a granted command answers end to end (%s)" % local["basename"])
    close_window(main_window())
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
