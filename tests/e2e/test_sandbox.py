"""The web process that runs every page is sandboxed: it lives in its own mount
namespace, in which the user's files (here a file in the test home) do not
exist, while the window shows the web app as usual."""
from harness import *

SCRIPT = r"""
(function () {
  if (location.pathname !== '/home') return;
  fetch('/report', {method: 'POST', body: JSON.stringify({loaded: location.href})});
})();
"""


def web_processes(parent):
    """Pids of the WebKit web processes started under `parent`."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
            with open(f"/proc/{entry}/stat") as f:
                ppid = int(f.read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        if argv and argv[0].endswith(b"WebKitWebProcess"):
            # A descendant of the program (bubblewrap sits in between).
            p = ppid
            while p > 1:
                if p == parent:
                    found.append(int(entry))
                    break
                try:
                    with open(f"/proc/{p}/stat") as f:
                        p = int(f.read().rsplit(")", 1)[1].split()[1])
                except OSError:
                    break
    return found


home = os.environ["HOME"]
secret = os.path.join(home, "secret-notes.txt")
with open(secret, "w") as f:
    f.write("private\n")

server = WebAppServer()
server.scenario(home_script=SCRIPT)
app = Orvane()
try:
    server.wait_report("loaded")
    pids = wait_for(lambda: web_processes(app.proc.pid), 30, "the web process")
    own = os.readlink(f"/proc/{app.proc.pid}/ns/mnt")
    for pid in pids:
        check(os.readlink(f"/proc/{pid}/ns/mnt") != own, "web process %d has its own mount namespace" % pid)
        check(not os.path.exists(f"/proc/{pid}/root{secret}"),
              "a file in the user's home is not there for web process %d" % pid)
    check(os.path.exists(f"/proc/{app.proc.pid}/root{secret}"), "the program itself sees the file")
    check("sandbox" not in app.output(), "the program reports no sandbox trouble")
finally:
    app.kill()
    server.stop()
