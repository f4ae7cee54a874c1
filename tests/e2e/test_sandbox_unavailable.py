"""When the web process sandbox cannot start, the program says so in a dialog
before it asks the engine for a web process, and ends with the start-up failure
status after OK. Each case runs the real program in a private mount namespace:
the sandbox's programs hidden (a file that is not a program bound over them), the
real bubblewrap refused by the kernel (the program runs as a user whose user
namespace may not make another, as where unprivileged user namespaces are off),
or a bubblewrap that hangs. The engine itself aborts the program with a trap
(status 133) when bubblewrap fails."""
from harness import *

BWRAP = "/usr/bin/bwrap"
DBUS_PROXY = "/usr/bin/xdg-dbus-proxy"
work = tempfile.mkdtemp(prefix="orvane-sandbox-")


def fake_program(name, body):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + body)
    os.chmod(path, 0o755)
    return path


hang_pid = os.path.join(work, "hanging.pid")
# The program as a user without privileges in a user namespace that may not nest.
NO_USER_NAMESPACES = ["bwrap", "--dev-bind", "/", "/", "--unshare-user", "--disable-userns", "--uid", "1000",
                      "--gid", "1000", "--"]
CASES = [
    # (name, what is bound over which path, what the program runs under, a text the fatal line must hold)
    ("bwrap hidden", {BWRAP: "/dev/null"}, [], BWRAP + " not found"),
    ("xdg-dbus-proxy hidden", {DBUS_PROXY: "/dev/null"}, [], DBUS_PROXY + " not found"),
    ("user namespaces refused", {}, NO_USER_NAMESPACES,
     "bubblewrap was refused: bwrap: Creating new namespace failed"),
    ("bwrap hangs", {BWRAP: fake_program("hanging", f"echo $$ > {hang_pid}\nexec sleep 3600\n")}, [],
     "did not finish within 10 s and was stopped"),
]


def run_case(name, binds, under, expected):
    mounts = "".join(f"mount --bind {src} {dst} && " for dst, src in binds.items())
    app = Orvane(binary="unshare", args=["--mount", "--propagation", "private", "--", "sh", "-c",
                                         mounts + 'exec "$@"', "sh", *under, ORVANE])
    dialogs = wait_for(lambda: windows_named("Error") or (not app.running() and ["gone"]), 60,
                       f"{name}: the Error dialog")
    check(dialogs != ["gone"], f"{name}: a window titled Error appears (program output: {app.output()[-500:]!r})")
    shot = os.path.join(output_dir(), name.replace(" ", "-") + ".png")
    screenshot(shot)
    check(os.path.getsize(shot) > 0, f"{name}: screenshot in {shot}")
    check(app.running(), f"{name}: the program waits for the dialog")
    if name == "bwrap hangs":
        pid = int(open(hang_pid).read())
        check(not os.path.exists(f"/proc/{pid}"), f"{name}: the hanging bubblewrap was stopped and collected")
    wid = dialogs[0]
    xdotool("windowfocus", "--sync", wid)
    xdotool("key", "--window", wid, "Return")
    status = app.wait(30)
    out = app.output()
    check(status == 101, f"{name}: after OK the program ends with status 101 (got {status})")
    check("readPIDFromPeer" not in out and status != 133 and status != -5, f"{name}: no engine abort, no trap")
    check("error while running bridge application: failed to create webview: the web process sandbox cannot start: "
          in out and expected in out, f"{name}: standard error says what is wrong: {expected!r}")
    check(not windows_named("Error"), f"{name}: the dialog is gone")


wm = start_window_manager()
try:
    for case in CASES:
        run_case(*case)
finally:
    wm.kill()
shutil.rmtree(work, ignore_errors=True)
