"""Helpers of the Windows end-to-end tests: the Windows programs of a build
folder run under wine (scripts/wine-run, the build folder's prefix) on an Xvfb
display of their own; the recording handlers, the key presses and the
screenshots stay on the host side."""
import os
import subprocess
import sys
import time

SOURCE_DIR = os.environ.setdefault("ORVANE_SOURCE_DIR", os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))))
BINARY_DIR = os.environ.setdefault("ORVANE_BINARY_DIR", os.path.join(SOURCE_DIR, "build-windows"))
PREFIX = os.path.join(BINARY_DIR, "wineprefix")
WINE_RUN = os.path.join(SOURCE_DIR, "scripts", "wine-run")
# Wine's shell hands http, https and mailto addresses to its browser helper,
# which starts the first program these registry values name.
WINE_BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"

# The Linux end-to-end tests' reporting helpers.
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "e2e"))
from harness import check, fail, wait_for  # noqa: E402,F401


def output_dir(name):
    """The folder this test keeps its screenshots in (kept with the test's output)."""
    path = os.environ.get("ORVANE_TEST_OUTPUT") or os.path.join(BINARY_DIR, "tests", "e2e-windows", name)
    os.makedirs(path, exist_ok=True)
    return path


class Display:
    """An Xvfb display of the test's own (the number Xvfb picks), ended with the test."""

    def __enter__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=10)

    def env(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.name
        return env

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        return r.stdout.strip()

    def window_named(self, name):
        """The X window of the Windows window with exactly this title, or None."""
        found = self.xdotool("search", "--name", "^" + name + "$")
        return found.splitlines()[0] if found else None

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in self.xdotool("getwindowgeometry", "--shell", window).splitlines())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def keys(self, window, *keys):
        """Keyboard focus to `window` (there is no window manager), then the keys."""
        self.xdotool("windowfocus", "--sync", window)
        time.sleep(0.3)
        for k in keys:
            self.xdotool("key", k)
            time.sleep(0.2)

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    @staticmethod
    def mean_colour(path, x, y, width, height):
        """The mean red, green and blue (0 to 1) of a box of a screenshot."""
        r = subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "-format",
                            "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]", "info:"], capture_output=True, text=True,
                           check=True)
        return [float(v) for v in r.stdout.split()]

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=True)
        check(os.path.getsize(path) > 0, "screenshot kept at " + path)


def wine(display, program, *args, **popen):
    """A Windows program of the build folder under wine, on `display`."""
    return subprocess.Popen([WINE_RUN, PREFIX, os.path.join(BINARY_DIR, program), *args], env=display.env(),
                            **popen)


def reg(display, *args):
    subprocess.run([WINE_RUN, PREFIX, "reg", *args, "/f"], env=display.env(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class RecordingBrowser:
    """A host script registered as wine's browser and mail program: it writes each
    argument it is started with on a line of its record."""

    def __init__(self, display, folder):
        self.display = display
        self.record = os.path.join(folder, "opened.txt")
        self.script = os.path.join(folder, "record-browser.sh")
        with open(self.script, "w") as f:
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + self.record + "'\n")
        os.chmod(self.script, 0o755)
        if os.path.exists(self.record):
            os.remove(self.record)

    def __enter__(self):
        for value in ("Browsers", "Mailers"):
            reg(self.display, "add", WINE_BROWSER_KEY, "/v", value, "/d", self.script)
        return self

    def __exit__(self, *exc):
        for value in ("Browsers", "Mailers"):
            reg(self.display, "delete", WINE_BROWSER_KEY, "/v", value)

    def opened(self):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            return f.read().splitlines()
