"""The program as a packager installs it: `cmake --install --prefix P` into a
fresh prefix, then the installed program run from there. It finds its web
process extension in P (the page message channel works, so `window.ipc` exists),
names every place it searched when the extension is gone, carries no path of
the build tree, its desktop entry starts P/bin/orvane and is clean under
desktop-file-validate, its AppStream file validates and names the version the
program sends as its user agent."""
import glob
import re

from harness import *

prefix = tempfile.mkdtemp(prefix="orvane-prefix-")
installed = os.path.join(prefix, "bin", "orvane")


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)


try:
    r = run(["cmake", "--install", BINARY_DIR, "--prefix", prefix])
    check(r.returncode == 0, "cmake --install --prefix succeeds: " + r.stderr[-500:])
    check(os.access(installed, os.X_OK), "the program is installed in P/bin")
    modules = glob.glob(os.path.join(prefix, "lib*", "**", "orvane", "web-extensions", "liborvane-frame-channel.so"),
                        recursive=True)
    check(len(modules) == 1, f"the web process extension is installed under P: {modules}")

    # The desktop entry.
    desktop = os.path.join(prefix, "share", "applications", "orvane.desktop")
    entry = open(desktop).read()
    check(f"\nExec={installed}\n" in entry, f"the desktop entry starts the installed program: {entry!r}")
    r = run(["desktop-file-validate", desktop])
    check(r.returncode == 0 and not (r.stdout + r.stderr).strip(),
          "desktop-file-validate finds nothing to say: " + r.stdout + r.stderr)

    # The AppStream file.
    metainfo = glob.glob(os.path.join(prefix, "share", "metainfo", "*.metainfo.xml"))
    check(len(metainfo) == 1, f"one AppStream metainfo file is installed: {metainfo}")
    r = run(["appstreamcli", "validate", "--no-net", metainfo[0]])
    check(r.returncode == 0 and not re.search(r"^[EW]:", r.stdout, re.M),
          "appstreamcli validate passes: " + r.stdout + r.stderr)
    release = re.search(r'<release version="([^"]+)"', open(metainfo[0]).read())
    check(release is not None, "the AppStream file names a release")
    check("<launchable type=\"desktop-id\">orvane.desktop</launchable>" in open(metainfo[0]).read(),
          "it names the installed desktop entry")

    # No path of the build tree in what the installed program loads (debug
    # information aside, which names the sources as a debugger needs).
    stripped = os.path.join(prefix, "stripped")
    r = run(["objcopy", "--strip-debug", installed, stripped])
    check(r.returncode == 0, "objcopy --strip-debug: " + r.stderr)
    with open(stripped, "rb") as f:
        body = f.read()
    os.remove(stripped)
    for tree in (BINARY_DIR, SOURCE_DIR):
        check(tree.encode() not in body, f"the installed program holds no path of {tree}")

    # The installed program, run from P, loads its extension from P.
    server = WebAppServer()
    try:
        server.scenario(home_script="""
          if (location.pathname === '/home')
            fetch('/report', {method: 'POST', body: JSON.stringify({ipc: typeof window.ipc})});""")
        app = Orvane(binary=installed)
        wid = main_window()
        report = server.wait_report("ipc")
        check(report["ipc"] == "object", f"the page message channel is there (window.ipc is {report['ipc']})")
        check("page message channel is unavailable" not in app.output(), "the program found its extension")
        agents = {v for r in server.requests() if r["path"].startswith("/home")
                  for k, v in r["headers"] if k.lower() == "user-agent"}
        check(agents == {"Orvane-Desktop/" + release.group(1)},
              f"the AppStream release is the version the program names itself by ({agents})")
        close_window(wid)
        check(app.wait() == 0, "closing the window ends it with status 0")

        # Without the extension: the error names every place searched.
        moved = modules[0] + ".away"
        os.rename(modules[0], moved)
        seen = len(server.reports())
        app = Orvane(binary=installed)
        wid = main_window()
        wait_for(lambda: len(server.reports()) > seen, 60, "the page's report")
        check(server.reports()[-1].get("ipc") == "undefined", "without its extension the page has no window.ipc")
        bindir = os.path.join(prefix, "bin")
        wait_for(lambda: "page message channel is unavailable" in app.output(), 30, "the missing extension's error")
        line = [l for l in app.output().splitlines() if "page message channel is unavailable" in l][0]
        places = [os.path.join(bindir, "web-extensions"),
                  os.path.join(bindir, os.path.relpath(os.path.dirname(modules[0]), bindir))]
        check(all(p in line for p in places) and BINARY_DIR not in line,
              f"the error names both places searched and no build path: {line!r}")
        close_window(wid)
        app.wait()
        os.rename(moved, modules[0])
    finally:
        server.stop()
finally:
    shutil.rmtree(prefix, ignore_errors=True)
