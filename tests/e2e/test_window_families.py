"""The window, webview and app families in the real window under a window
manager: a page of the application's own origin gets the window's title, sizes,
monitors and the application's identity; a page of the web application is
refused every command of the three families with the ACL text."""
import json
import os

from harness import *

MANIFESTS = os.path.join(SOURCE_DIR, "app", "permissions", "manifests")


def family_commands(family):
    with open(os.path.join(MANIFESTS, f"core-{family}.json")) as f:
        return [f"plugin:{family}|{name}" for name in json.load(f)["commands"]]


COMMANDS = family_commands("window") + family_commands("webview") + family_commands("app")

REMOTE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const table = {};
  for (const cmd of %COMMANDS%) {
    try { table[cmd] = {ok: await window.__BRIDGE_INTERNALS__.invoke(cmd, {label: 'main', value: true})}; }
    catch (e) { table[cmd] = {err: String(e)}; }
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify({remoteTable: table})});
  location.href = 'bridge://localhost/?case=window_families';
})();
""".replace("%COMMANDS%", json.dumps(COMMANDS))


def ok(outcome):
    return outcome.get("ok") if isinstance(outcome, dict) else None


wm = start_window_manager()
server = WebAppServer()
server.scenario(home_script=REMOTE)
app = Orvane(binary=ORVANE_TEST_FRONTEND)
try:
    remote = server.wait_report("remoteTable")["remoteTable"]
    check(len(COMMANDS) == 76 + 18 + 14, "the manifests list %d commands of the three families" % len(COMMANDS))
    wrong = {cmd: remote.get(cmd) for cmd in COMMANDS
             if remote.get(cmd) != {"err": f"Command {cmd} not allowed by ACL"}}
    check(not wrong, "the web app is refused every window, webview and app command with the ACL text %s"
          % (wrong or ""))

    r = server.wait_report("windowFamilies")
    check(r["titleNoLabel"] == {"ok": "Orvane"}, "title without a label is the configured title (%s)" % r["titleNoLabel"])
    check(r["titleMain"] == {"ok": "Orvane"}, "title of the window main is the same")
    check(r["titleOther"] == {"err": "window not found"}, "title of the window other: window not found (%s)"
          % r["titleOther"])
    check(r["titleBadLabel"] == {"err": "invalid args `label` for command `title`: invalid type: integer `7`, "
                                        "expected a string"}, "a label that is no text gets the invalid-args text")
    check(r["scaleFactor"] == {"ok": 1}, "the scale factor of the test display is 1 (%s)" % r["scaleFactor"])

    inner, outer = ok(r["innerSize"]), ok(r["outerSize"])
    check(inner == {"width": 1280, "height": 800}, "inner_size is the configured 1280 x 800 (%s)" % inner)
    check(outer["height"] > inner["height"] and outer["width"] >= inner["width"],
          "outer_size %s is larger than inner_size %s by the frame and title bar" % (outer, inner))
    inner_pos, outer_pos = ok(r["innerPosition"]), ok(r["outerPosition"])
    check(outer_pos["x"] <= inner_pos["x"] and outer_pos["y"] < inner_pos["y"],
          "the client area %s lies below the frame's corner %s" % (inner_pos, outer_pos))
    check(r["webviewSize"] == {"ok": inner}, "webview_size equals inner_size (%s)" % r["webviewSize"])
    check(r["viewport"] == inner, "the page's viewport has the same size (%s)" % r["viewport"])
    check(r["webviewPosition"] == {"ok": {"x": 0, "y": 0}}, "webview_position is 0, 0 (%s)" % r["webviewPosition"])
    check(r["webviewOther"] == {"err": "webview not found"}, "webview_size of other: webview not found")
    wid = main_window()
    check(window_geometry(wid) == (inner["width"], inner["height"]),
          "the X window of the client area has the same size (%s x %s)" % window_geometry(wid))

    check(r["allWindows"] == {"ok": ["main"]}, "get_all_windows lists main only (%s)" % r["allWindows"])
    check(r["allWebviews"] == {"ok": [{"windowLabel": "main", "label": "main"}]},
          "get_all_webviews lists the main web view of the main window (%s)" % r["allWebviews"])
    check(r["devtools"] == {"ok": None}, "internal_toggle_devtools replies null")
    states = {k: ok(v) for k, v in r["states"].items()}
    check(states == {"is_fullscreen": False, "is_minimized": False, "is_maximized": False, "is_focused": True,
                     "is_decorated": True, "is_resizable": True, "is_maximizable": True, "is_minimizable": True,
                     "is_closable": True, "is_visible": True, "is_enabled": True, "is_always_on_top": False},
          "the state queries describe the configured window (%s)" % states)
    check(ok(r["theme"]) in ("light", "dark"), "theme is light or dark (%s)" % r["theme"])

    width, height = screen_size()
    monitors = ok(r["monitors"])
    check(isinstance(monitors, list) and len(monitors) == 1, "Xvfb's screen is one monitor (%s)" % r["monitors"])
    m = monitors[0]
    check(m["size"] == {"width": width, "height": height} and m["position"] == {"x": 0, "y": 0},
          "the monitor has the screen's real size %dx%d at 0, 0 (%s)" % (width, height, m))
    check(m["scaleFactor"] == 1 and m["workArea"]["size"]["width"] <= width, "scale 1 and a work area inside it")
    check(r["primary"] == {"ok": m} and r["current"] == {"ok": m}, "primary and current monitor are that monitor")
    check(r["pointInside"] == {"ok": m}, "monitor_from_point inside the screen finds it")
    check(r["pointOutside"] == {"ok": None}, "monitor_from_point outside every display is null (%s)"
          % r["pointOutside"])
    check(r["pointFar"] == {"ok": None}, "a point at the edge of the number range is on no display")
    check(r["pointNaN"] == {"err": "invalid args `x` for command `monitor_from_point`: invalid type: null, "
                                   "expected f64"}, "NaN (sent as null) gets the invalid-args text (%s)" % r["pointNaN"])
    cursor = ok(r["cursor"])
    check(isinstance(cursor, dict) and 0 <= cursor["x"] <= width and 0 <= cursor["y"] <= height,
          "cursor_position is a point on the screen (%s)" % r["cursor"])

    check(r["maximizedBefore"] == {"ok": False}, "the window starts unmaximized")
    check(r["toggle1"] == {"ok": None} and r["toggle2"] == {"ok": None}, "internal_toggle_maximize replies null")
    check(r["maximizedAfter1"] == {"ok": True}, "one toggle maximizes (%s)" % r["maximizedAfter1"])
    big = ok(r["innerSizeMaximized"])
    check(big["width"] > inner["width"] and big["height"] > inner["height"],
          "the maximized client area %s is larger" % big)
    check(r["maximizedAfter2"] == {"ok": False}, "a second toggle restores (%s)" % r["maximizedAfter2"])
    check(r["innerSizeRestored"] == {"ok": inner}, "and the size is back (%s)" % r["innerSizeRestored"])

    check(r["version"] == {"ok": "1.3.0"}, "version is 1.3.0")
    check(r["name"] == {"ok": "Orvane"}, "name is Orvane")
    check(r["bridgeVersion"] == {"ok": "2.10.3"}, "bridge_version is 2.10.3")
    check(isinstance(ok(r["identifier"]), str) and ok(r["identifier"]), "identifier is the configured one (%s)"
          % r["identifier"])
    check(r["bundleType"] == {"ok": "nsis"}, "bundle_type is nsis (%s)" % r["bundleType"])
    check(r["registerListener"] == {"ok": None} and r["removeListener"] == {"ok": None},
          "register_listener and remove_listener reply null")
    check(r["notGranted"] == {"err": "Command plugin:window|set_title not allowed by ACL"},
          "set_title is refused to the own origin too")
    check(r["titleAfter"] == {"ok": "Orvane"}, "and the title is unchanged")

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    wm.terminate()
