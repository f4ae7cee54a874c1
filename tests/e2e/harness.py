"""Helpers of the end-to-end tests: the web-app host, the real program, and its
window on the test display. Every test runs inside tests/harness/isolated (its own
network, test CA, host names and Xvfb display)."""
import ctypes
import ctypes.util
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

SOURCE_DIR = os.environ["ORVANE_SOURCE_DIR"]
BINARY_DIR = os.environ["ORVANE_BINARY_DIR"]
HOST = os.environ.get("ORVANE_WEBAPP_HOST", "app.orvane.test")
ORVANE = os.path.join(BINARY_DIR, "orvane")
# The same program with the test front-end (tests/e2e/frontend) as its own origin.
ORVANE_TEST_FRONTEND = os.path.join(BINARY_DIR, "tests", "orvane_test_frontend")


def fail(text):
    print("FAIL: " + text, flush=True)
    sys.exit(1)


def check(cond, text):
    if not cond:
        fail(text)
    print("ok: " + text, flush=True)


def wait_for(predicate, timeout=60.0, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        # A program the test display turned away is started once more, whatever
        # the test is waiting for (a window, a report, a file).
        app = getattr(Orvane, "last", None)
        if app is not None:
            app.restart_if_display_refused()
        time.sleep(0.1)
    app = getattr(Orvane, "last", None)
    state = "" if app is None else "; program status %s, output:\n%s" % (app.proc.poll(), app.output()[-3000:])
    fail("timed out waiting for " + what + state)


class WebAppServer:
    """tests/servers/webapp_server.py on port 443 of the test host; with plain=True
    a second one over plain http on a free port (self.port), with its own state."""

    def __init__(self, plain=False):
        args = ["--plain", "--port", "0"] if plain else []
        self.proc = subprocess.Popen([sys.executable, os.path.join(SOURCE_DIR, "tests/servers/webapp_server.py"),
                                      *args], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("ready"):
            fail("web-app server did not start")
        self.port = int(line.split()[1])
        self.base = f"http://127.0.0.1:{self.port}" if plain else f"https://{HOST}"
        self.ctx = ssl.create_default_context()

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(self.base + path, data=data, method=method)
        with urllib.request.urlopen(req, context=self.ctx, timeout=10) as r:
            return json.loads(r.read() or b"null")

    def scenario(self, **scenario):
        self._call("POST", "/__scenario", scenario)

    def requests(self):
        return self._call("GET", "/__requests")

    def reports(self):
        return self._call("GET", "/__reports")

    def wait_report(self, key, timeout=60.0):
        """The first report that has `key`."""
        def find():
            for r in self.reports():
                if isinstance(r, dict) and key in r:
                    return r
            return None
        return wait_for(find, timeout, f"a report with '{key}'")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)


class Orvane:
    """The real program, started as a user would start it."""

    def __init__(self, args=(), env=None, binary=ORVANE):
        self.log = tempfile.NamedTemporaryFile(prefix="orvane-", suffix=".log", delete=False)
        full_env = dict(os.environ)
        full_env.update(env or {})
        self.command = [binary, *args]
        self.env = full_env
        self.restarted = False
        self.proc = subprocess.Popen(self.command, stdout=self.log, stderr=subprocess.STDOUT, env=full_env)
        Orvane.last = self

    def restart_if_display_refused(self):
        """On a heavily loaded machine Xvfb now and then refuses a connection
        right after another client went away, and the program (rightly) ends
        with "cannot open display". That is the test display, not the program:
        start it once more, and say so."""
        if self.restarted or self.proc.poll() != 101 or "cannot open display" not in self.output():
            return False
        print("note: the test display refused the program's connection; starting it again", flush=True)
        self.restarted = True
        self.proc = subprocess.Popen(self.command, stdout=self.log, stderr=subprocess.STDOUT, env=self.env)
        return True

    def output(self):
        with open(self.log.name, errors="replace") as f:
            return f.read()

    def wait(self, timeout=60.0):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the program did not end; its output:\n" + self.output())

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.split()


def windows_named(title):
    return xdotool("search", "--onlyvisible", "--name", f"^{title}$")


def window_geometry(wid):
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True).stdout
    vals = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Width", "Height"):
            if line.startswith(key + ":"):
                vals[key] = int(line.split(":")[1])
    return vals.get("Width"), vals.get("Height")


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], capture_output=True)


def output_dir():
    """The running test's output folder (screenshots and the like), kept after
    the run: <build>/e2e-output/<test name>."""
    name = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    path = os.path.join(BINARY_DIR, "e2e-output", name)
    os.makedirs(path, exist_ok=True)
    return path


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


def close_window(wid):
    """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    ev = _XEvent()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = int(wid)
    ev.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    ev.xclient.data[1] = 0  # CurrentTime
    x.XSendEvent(display, int(wid), 0, 0, ctypes.byref(ev))
    x.XFlush(display)
    x.XCloseDisplay(display)


def main_window(timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        ids = windows_named("Orvane")
        if ids:
            return ids[0]
        app = getattr(Orvane, "last", None)
        if app is not None:
            app.restart_if_display_refused()
        time.sleep(0.1)
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    app = getattr(Orvane, "last", None)
    state = "" if app is None else "program status %s, output:\n%s\n" % (app.proc.poll(), app.output()[-3000:])
    fail("timed out waiting for the Orvane window; " + state + "windows:\n" + tree)


def start_window_manager():
    """Starts openbox on the test display, so windows get frames and maximize
    requests are answered as on a desktop. Returns its process (ends with the display)."""
    proc = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def ready():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        return "window id" in out
    wait_for(ready, 30, "the window manager")
    return proc


def screen_size():
    """The X screen's size in pixels, as the X server reports it."""
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("dimensions:"):
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    fail("xdpyinfo gave no screen dimensions")


def proc_status(pid, field):
    """A number of /proc/<pid>/status: VmRSS (KiB), Threads, ..."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    fail("no %s for process %d" % (field, pid))


def child_pids(pid):
    """{pid: command name} of the processes whose parent is `pid`, zombies included."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
            if int(text[text.rindex(")") + 2:].split()[1]) == pid:
                found[int(entry)] = text[text.index("(") + 1:text.rindex(")")]
        except (OSError, ValueError, IndexError):
            pass
    return found


def host_figures(pid):
    """What an attack may make the host take on: RSS (MiB), threads, child processes."""
    return {"rss_mib": proc_status(pid, "VmRSS") // 1024, "threads": proc_status(pid, "Threads"),
            "children": len(child_pids(pid))}
