"""The global page API `window.__BRIDGE__` in the real engine.

First against the recording build (tests/recorder: every plugin command passes
the permission check and is recorded, then answered with the reply the page
set): the modules and their exports, the request every function sends
(tests/e2e/frontend/cases/page_api_calls.js), the conversions of replies and of
delivered events, the page side of channels, the mocks refusing in the host, and
the creation events of window objects. Then against the real program: the same
library reaches the real path, image and resources families."""
import re

from harness import *

RECORDER = os.path.join(BINARY_DIR, "tests", "orvane_test_recorder")

# The exports of every module, the twelve of `__BRIDGE__` then `shell` and `updater`.
EXPORTS = {
    "app": ["BundleType", "defaultWindowIcon", "fetchDataStoreIdentifiers", "getBridgeVersion", "getBundleType",
            "getIdentifier", "getName", "getVersion", "hide", "onBackButtonPress", "removeDataStore",
            "setDockVisibility", "setTheme", "show"],
    "core": ["Channel", "PluginListener", "Resource", "SERIALIZE_TO_IPC_FN", "addPluginListener", "checkPermissions",
             "convertFileSrc", "invoke", "isBridge", "requestPermissions", "transformCallback"],
    "dpi": ["LogicalPosition", "LogicalSize", "PhysicalPosition", "PhysicalSize", "Position", "Size"],
    "event": ["BridgeEvent", "emit", "emitTo", "listen", "once"],
    "image": ["Image", "transformImage"],
    "menu": ["CheckMenuItem", "IconMenuItem", "Menu", "MenuItem", "NativeIcon", "PredefinedMenuItem", "Submenu",
             "itemFromKind"],
    "mocks": ["clearMocks", "mockConvertFileSrc", "mockIPC", "mockWindows"],
    "path": ["BaseDirectory", "appCacheDir", "appConfigDir", "appDataDir", "appLocalDataDir", "appLogDir", "audioDir",
             "basename", "cacheDir", "configDir", "dataDir", "delimiter", "desktopDir", "dirname", "documentDir",
             "downloadDir", "executableDir", "extname", "fontDir", "homeDir", "isAbsolute", "join", "localDataDir",
             "normalize", "pictureDir", "publicDir", "resolve", "resolveResource", "resourceDir", "runtimeDir", "sep",
             "templateDir", "tempDir", "videoDir"],
    "tray": ["TrayIcon"],
    "webview": ["Webview", "getAllWebviews", "getCurrentWebview"],
    "webviewWindow": ["WebviewWindow", "getAllWebviewWindows", "getCurrentWebviewWindow"],
    "window": ["CloseRequestedEvent", "Effect", "EffectState", "LogicalPosition", "LogicalSize", "PhysicalPosition",
               "PhysicalSize", "ProgressBarStatus", "UserAttentionType", "Window", "availableMonitors",
               "currentMonitor", "cursorPosition", "getAllWindows", "getCurrentWindow", "monitorFromPoint",
               "primaryMonitor"],
    "shell": ["Child", "Command", "EventEmitter", "open"],
    "updater": ["Update", "check"],
}
TWELVE = ["app", "core", "dpi", "event", "image", "menu", "mocks", "path", "tray", "webview", "webviewWindow", "window"]
CHANNEL = re.compile(r"^__CHANNEL__:\d+$")


def matches(expected, actual):
    """Equality where '<channel>' matches any channel value and '<callback>' any callback id."""
    if expected == "<channel>":
        return isinstance(actual, str) and bool(CHANNEL.match(actual))
    if expected == "<callback>":
        return isinstance(actual, int) and not isinstance(actual, bool) and 0 <= actual < 2**32
    if isinstance(expected, dict):
        return isinstance(actual, dict) and expected.keys() == actual.keys() and all(
            matches(v, actual[k]) for k, v in expected.items())
    if isinstance(expected, list):
        return isinstance(actual, list) and len(expected) == len(actual) and all(
            matches(e, a) for e, a in zip(expected, actual))
    return type(expected) is type(actual) and expected == actual


def event(name, payload, cls="Object"):
    return {"class": cls, "event": name, "payload": payload, "id": 7}


def physical_position(x, y):
    return {"class": "PhysicalPosition", "type": "Physical", "x": x, "y": y}


def recorder_run(server):
    app = Orvane(binary=RECORDER)
    try:
        r = server.wait_report("pageApi", timeout=180)
        close_window(main_window())
        check(app.wait() == 0, "the recording build ends with status 0")
    finally:
        app.kill()
    check("crash" not in r, "the page API case ran to its end (%s)" % r.get("crash"))

    # (a) The shape.
    check(r["keys"] == TWELVE, "Object.keys(__BRIDGE__) lists the twelve modules in order (%r)" % r["keys"])
    check(r["names"] == TWELVE + ["shell", "updater"], "shell and updater follow as members (%r)" % r["names"])
    check(r["members"] == [["shell", False, False, False], ["updater", False, False, False]],
          "shell and updater are non-enumerable, read-only members (%r)" % r["members"])
    wrong = {name: sorted(m["exports"]) for name, m in r["modules"].items() if sorted(m["exports"]) != sorted(EXPORTS[name])}
    check(not wrong, "every module has exactly its exports (differences: %r)" % wrong)
    check(all(m["frozen"] and m["nullPrototype"] for m in r["modules"].values()),
          "every module object is frozen with a null prototype")
    check(r["sloppyAssign"] == "kept", "assigning a module member from sloppy page code has no effect (%s)"
          % r["sloppyAssign"])
    check(r["strictAssign"] == "TypeError", "and throws a TypeError from strict code (%s)" % r["strictAssign"])

    # (b) The requests.
    bad = []
    for row in r["calls"]:
        expected = [[cmd, args] for cmd, args in row["expected"]]
        if "error" in row or not matches(expected, row["sent"]):
            bad.append("%s\n    expected %s\n    sent     %s%s" % (
                row["expr"], json.dumps(expected), json.dumps(row["sent"]),
                "\n    error    " + row["error"] if "error" in row else ""))
    check(len(r["calls"]) > 300, "the calls table has a row per call (%d rows)" % len(r["calls"]))
    check(not bad, "each call sends exactly its command with exactly its argument keys:\n  " + "\n  ".join(bad))
    check(r["uncovered"] == [], "every function and method of the library is in the calls table (missing %r)"
          % r["uncovered"])
    check(sorted(r["webviewWindowOwn"]) == ["listen", "once", "setBackgroundColor"] and r["webviewWindowMismatch"] == [],
          "WebviewWindow has the Window method wherever Window and Webview share a name, else the Webview one "
          "(own: %r, extra: %r)" % (r["webviewWindowOwn"], r["webviewWindowMismatch"]))

    # (c) Conversions.
    bad = ["%s\n    expected %s\n    got      %s" % (c["expr"], json.dumps(c["expected"]),
                                                   c.get("error") or json.dumps(c.get("value")))
           for c in r["conversions"] if "error" in c or c["value"] != c["expected"]]
    check(not bad, "replies become page values:\n  " + "\n  ".join(bad))
    d = r["delivered"]
    check(d["resized"]["seen"] == [event("bridge://resize", {"class": "PhysicalSize", "type": "Physical",
                                                             "width": 10, "height": 20})],
          "onResized hands on a PhysicalSize (%r)" % d["resized"])
    check(d["moved"]["seen"] == [event("bridge://move", physical_position(-1, 2))],
          "onMoved hands on a PhysicalPosition (%r)" % d["moved"])
    check([e["payload"] for e in d["focus"]["seen"]] == [True, False],
          "onFocusChanged hands on true for focus and false for blur (%r)" % d["focus"])
    check(d["dragDrop"]["seen"] == [
        event("bridge://drag-enter", {"class": "Object", "type": "enter", "paths": ["C:\\docs\\a.txt"],
                                      "position": physical_position(10, 20)}),
        event("bridge://drag-over", {"class": "Object", "type": "over", "position": physical_position(11, 21)}),
        event("bridge://drag-drop", {"class": "Object", "type": "drop", "paths": ["C:\\docs\\a.txt"],
                                     "position": physical_position(10, 20)}),
        event("bridge://drag-leave", {"class": "Object", "type": "leave"})],
        "onDragDropEvent hands on enter, over, drop and leave (%r)" % d["dragDrop"])
    check(d["closeAllowed"]["seen"] == [{"class": "CloseRequestedEvent", "event": "bridge://close-requested", "id": 7}]
          and d["closeAllowed"]["sent"] == [["plugin:window|destroy", {"label": "main"}]],
          "a close-requested handler without preventDefault destroys the window (%r)" % d["closeAllowed"])
    check(len(d["closePrevented"]["seen"]) == 1 and d["closePrevented"]["sent"] == [],
          "with preventDefault nothing is sent (%r)" % d["closePrevented"])
    check([e["payload"] for e in d["once"]["seen"]] == [1]
          and d["once"]["sent"] == [["plugin:event|unlisten", {"event": "ping", "eventId": 7}]],
          "once runs its handler once and unlistens with the delivered id (%r)" % d["once"])
    check(d["theme"]["seen"] == [event("bridge://theme-changed", "dark")], "onThemeChanged hands on the theme")

    # (d) Channels.
    c = r["channel"]
    check(c["afterTwo"] == [] and c["afterZero"] == ["zero"], "a message ahead of its turn waits (%r)" % c)
    check(c["order"] == ["zero", {"n": 1}, "two"], "messages 2, 0, 1 reach onmessage as 0, 1, 2 (%r)" % c["order"])
    check(c["registeredBeforeOne"] is True and c["registeredAfterOne"] is False,
          "the early end marker removes the callback once message 2 has been handed on")
    check(c["lateWarned"] is True, "a message after the end finds no callback (the runCallback warning)")
    check(c["emptyCleaned"] is True, "an end marker with index 0 on a fresh channel cleans it up at once")
    check(c["laterGot"] == ["a", "b"] and c["laterCleaned"] and c["onmessageReadable"],
          "onmessage set after construction receives the messages; the end in turn cleans up")
    check(c["wire"] == '{"onEvent":"__CHANNEL__:%d"}' % c["id"] and c["ipcValue"] == "__CHANNEL__:%d" % c["id"],
          "a channel serialises as __CHANNEL__ and its id (%s)" % c["wire"])

    # (e) Mocks.
    check(r["mocks"] == {n: "TypeError" for n in ("mockIPC", "mockWindows", "mockConvertFileSrc", "clearMocks")},
          "every mocks helper throws a TypeError in the host (%r)" % r["mocks"])
    check(r["mocksLeftAlone"] is True, "and the internals keep their members")

    # (f) Window objects.
    check(r["skipSent"] == [], "a Window with skip sends nothing, and its created listener stays local (%r)"
          % r["skipSent"])
    check(r["createSent"] == [["plugin:window|create", {"options": {"title": "Fifth", "label": "fifth"}}]],
          "a Window without skip sends plugin:window|create once (%r)" % r["createSent"])
    check(r["createHeard"] == [["created", {"class": "Object", "event": "bridge://created", "id": -1,
                                            "payload": "<undefined>"}]],
          "bridge://created reaches only that object's own listener (%r)" % r["createHeard"])
    check(r["createFailed"] == [{"class": "Object", "event": "bridge://error", "id": -1,
                                 "payload": "a window labelled fifth exists"}],
          "a failed creation raises bridge://error with the error (%r)" % r["createFailed"])
    check(r["failSent"] == [["plugin:window|create", {"options": {"label": "fifth"}}]], "and sent its command once")


def real_run(server):
    server.scenario(home_script=r"""location.href = 'bridge://localhost/?case=page_api_real';""")
    app = Orvane(binary=ORVANE_TEST_FRONTEND)
    try:
        r = server.wait_report("realApi", timeout=120)
        close_window(main_window())
        check(app.wait() == 0, "the program ends with status 0")
    finally:
        app.kill()
    check(r["keys"] == TWELVE, "the program's pages find the same library")
    check(r["basename"] == {"ok": "report"} and r["join"] == {"ok": "C:\\x\\a.txt"} and r["sep"] == "\\",
          "path functions answer from the real path family (%r %r)" % (r["basename"], r["join"]))
    check(r["imageClass"] == "Image" and r["size"] == {"ok": {"width": 2, "height": 1}}
          and r["rgba"] == {"ok": {"Uint8Array": [1, 2, 3, 4, 5, 6, 7, 8]}},
          "an Image made by the real family gives its size and its pixels as a Uint8Array (%r %r)"
          % (r["size"], r["rgba"]))
    check(r["close"] == {"ok": None} and "err" in r["afterClose"],
          "closing the image releases it on the host (%r)" % r["afterClose"])
    check(r["notAllowed"] == {"err": "Command plugin:window|set_title not allowed by ACL"},
          "the library's requests go through the permission check (%r)" % r["notAllowed"])


server = WebAppServer()
try:
    server.scenario(home_script=r"""location.href = 'bridge://localhost/?case=page_api';""")
    recorder_run(server)
    real_run(server)
finally:
    server.stop()
