"""A page of another origin than the web app's (same server, another host name) is
refused even the link opener, with the ACL text; the web app itself is allowed."""
from harness import *

SCRIPT = r"""
(async function () {
  if (location.pathname !== '/home') return;
  var outcome;
  try { outcome = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', {path: 'https://example.org/'})}; }
  catch (e) { outcome = {err: String(e)}; }
  await fetch('/report', {method: 'POST', body: JSON.stringify({[location.hostname]: outcome})});
  if (location.hostname !== 'elsewhere.test') location.href = 'https://elsewhere.test/home';
})();
"""

server = WebAppServer()
server.scenario(home_script=SCRIPT)
bin_dir = tempfile.mkdtemp(prefix="e2e-path-")
record = os.path.join(bin_dir, "opened")
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
app = Orvane(env={"PATH": bin_dir + ":" + os.environ["PATH"]})
try:
    mine = server.wait_report(HOST)
    check("err" not in mine[HOST], "the web app may call plugin:shell|open (%s)" % mine[HOST])
    other = server.wait_report("elsewhere.test")
    check(other["elsewhere.test"] == {"err": "Command plugin:shell|open not allowed by ACL"},
          "a page of another origin is refused with the ACL text (%s)" % other["elsewhere.test"])
    time.sleep(1)
    opened = open(record).read().split() if os.path.exists(record) else []
    check(opened == ["https://example.org/"], "only the web app's call opened the address (%s)" % opened)
    close_window(main_window())
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
