"""Native menus in the real window: a page of the application's own origin pops
up a context menu and sets a menu bar; real pointer clicks and a real key
press activate their items, and each item's id reaches the page on the item's
channel. Tray commands pass the permission check and are not found. The web
application is refused every menu command with the ACL text."""
from harness import *

# The menu family's commands as its table declares them (the build's listing of
# the program's command modules).
with open(os.path.join(BINARY_DIR, "generated", "program", "command_listing.json")) as f:
    MENU_COMMANDS = next(m["commands"] for m in json.load(f)["modules"] if m["manifest"] == "core:menu")
assert len(MENU_COMMANDS) == 22, MENU_COMMANDS

REMOTE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const outcomes = {};
  for (const command of %s) {
    try { outcomes[command] = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:menu|' + command,
                                                                           {kind: 'Menu', rid: 1})}; }
    catch (e) { outcomes[command] = {err: String(e)}; }
  }
  await fetch('/report', {method: 'POST', body: JSON.stringify({remote: true, outcomes})});
  location.href = 'bridge://localhost/?case=menu';
})();
""" % json.dumps(MENU_COMMANDS)


def click(wid, x, y, hold=0.0):
    xdotool("mousemove", "--window", str(wid), str(x), str(y))
    time.sleep(0.3)
    xdotool("mousedown", "1")
    time.sleep(hold)
    xdotool("mouseup", "1")


server = WebAppServer()
server.scenario(home_script=REMOTE)
app = Orvane(binary=ORVANE_TEST_FRONTEND)
try:
    remote = server.wait_report("remote")
    for command in MENU_COMMANDS:
        outcome = remote["outcomes"][command]
        check(outcome == {"err": f"Command plugin:menu|{command} not allowed by ACL"},
              f"the web app is refused plugin:menu|{command} ({outcome})")

    shown = server.wait_report("popupShown")
    for command, outcome in shown["tray"].items():
        check(outcome == {"err": f"Command {command} not found"},
              f"plugin:tray|{command} from the own origin is not found ({outcome})")
    check(shown["popup"] == {"ok": None}, "popup answers null (%s)" % shown["popup"])
    wid = main_window()
    time.sleep(0.5)
    # The context menu's only item lies just below and right of 40, 40.
    click(wid, 70, 52)

    bar = server.wait_report("barShown")
    check(bar["afterPopup"] == ["context-cut"], "the context menu item sent its id (%s)" % bar["afterPopup"])
    check(bar["set"] == {"ok": None}, "the window had no menu bar before (%s)" % bar["set"])
    check(bar["again"].get("ok", [None, None])[1] == bar["bar"]["ok"][1],
          "setting it again returns the previous menu as [rid, id] (%s)" % bar["again"])
    check(bar["unknown"] == {"err": "window not found"}, "an unknown window is not found (%s)" % bar["unknown"])
    client = bar["client"]
    inner = client["innerSize"].get("ok") or {}
    check(client["webviewPosition"] == {"ok": {"x": 0, "y": 0}},
          "with a menu bar the web view still starts at the client area's corner (%s)" % client["webviewPosition"])
    check(client["webviewSize"] == client["innerSize"] and client["viewport"] == inner,
          "and fills it: webview_size, inner_size and the viewport agree (%s)" % client)
    check(inner.get("width") == 1280 and 700 < inner.get("height", 0) < 800,
          "the client area lies below the bar, inside the configured 1280 x 800 (%s)" % inner)
    time.sleep(0.5)
    # "Go" is the first entry of the bar at the top left of the window. GTK takes
    # a release within half a second of the press on a bar entry as opening the
    # bar, so the button is held a little longer, as a deliberate click is.
    click(wid, 14, 10, hold=0.8)
    time.sleep(0.5)
    xdotool("windowfocus", str(wid))
    time.sleep(0.3)
    xdotool("key", "--clearmodifiers", "ctrl+shift+k")

    activated = server.wait_report("activated")
    check(activated["received"] == ["context-cut", "bar-go", "tool-grid"],
          "the bar item and the accelerator sent their ids in order (%s)" % activated["received"])
    check(activated["checked"] == {"ok": True}, "the check item is checked after its activation (%s)"
          % activated["checked"])
    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
