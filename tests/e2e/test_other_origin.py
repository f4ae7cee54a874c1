"""Pages of other origins than the web app's are refused even the link opener, and
every own-origin command, with the ACL text; the web app itself may open links.
Among them are the network addresses http://bridge.localhost:<port> and
http://ipc.localhost:<port> (loopback here): a page served there by any local
program is not the application's own origin, which this engine serves only as
bridge://localhost."""
from harness import *

SCRIPT = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const chain = %s;
  async function outcome(cmd, args) {
    try { return {ok: await window.__BRIDGE_INTERNALS__.invoke(cmd, args || {})}; }
    catch (e) { return {err: String(e)}; }
  }
  const result = {shellOpen: await outcome('plugin:shell|open', {path: 'https://example.org/'}),
                  appVersion: await outcome('plugin:app|version')};
  await fetch('%s/report', {method: 'POST', body: JSON.stringify({[location.origin]: result})});
  const next = chain[chain.indexOf(location.origin) + 1];
  if (next) location.href = next + '/home';
})();
"""


def acl(cmd):
    return {"err": f"Command {cmd} not allowed by ACL"}


server = WebAppServer()
plain = WebAppServer(plain=True)
web_app = f"https://{HOST}"
others = ["https://elsewhere.test", f"http://bridge.localhost:{plain.port}", f"http://ipc.localhost:{plain.port}"]
script = SCRIPT % (json.dumps([web_app, *others]), web_app)
server.scenario(home_script=script)
plain.scenario(home_script=script)
bin_dir = tempfile.mkdtemp(prefix="e2e-path-")
record = os.path.join(bin_dir, "opened")
with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
    f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
app = Orvane(env={"PATH": bin_dir + ":" + os.environ["PATH"]})
try:
    mine = server.wait_report(web_app)[web_app]
    check("err" not in mine["shellOpen"], "the web app may call plugin:shell|open (%s)" % mine["shellOpen"])
    check(mine["appVersion"] == acl("plugin:app|version"),
          "the web app is refused an own-origin command (%s)" % mine["appVersion"])
    for origin in others:
        got = server.wait_report(origin)[origin]
        check(got == {"shellOpen": acl("plugin:shell|open"), "appVersion": acl("plugin:app|version")},
              "a page of %s is refused both commands with the ACL text (%s)" % (origin, got))
    opened = open(record).read().split() if os.path.exists(record) else []
    check(opened == ["https://example.org/"], "only the web app's call opened the address (%s)" % opened)
    close_window(main_window())
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    plain.stop()
