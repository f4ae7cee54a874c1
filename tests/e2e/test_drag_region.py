"""Drag regions in the real window under a window manager, pressed with real X
input: the recording build shows which command each press sends (a single
press asks to start dragging, a double press to toggle maximize; a region set
to "false", a child without the attribute and the right button send nothing and
reach the page's own listeners); the program shows that a double press
maximizes and a second one restores, from a page of the application's own
origin, while the single press is refused by the permission check and leaves
the window where it is."""
import os

from harness import *

RECORDER = os.path.join(BINARY_DIR, "tests", "orvane_test_recorder")
TO_CASE = "if (location.pathname === '/home') location.href = 'bridge://localhost/?case=drag_region';"

REGION = (100, 60)
CHILD = (350, 160)
OFF = (100, 350)
DONE = (100, 550)


def press(wid, at, button=1, repeat=1):
    xdotool("mousemove", "--window", str(wid), str(at[0]), str(at[1]))
    time.sleep(0.2)
    xdotool("click", "--repeat", str(repeat), "--delay", "80", str(button))
    time.sleep(0.6)


def position(wid):
    out = xdotool("getwindowgeometry", str(wid))
    return out[out.index("Position:") + 1] if "Position:" in out else None


def start(server, binary):
    server.scenario(home_script=TO_CASE)
    app = Orvane(binary=binary)
    server.wait_report("dragReady")
    wid = main_window()
    time.sleep(0.5)
    return app, wid


def finish(server, app, wid):
    press(wid, DONE)
    r = server.wait_report("dragDone")
    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
    return r


wm = start_window_manager()
server = WebAppServer()
try:
    app, wid = start(server, RECORDER)
    press(wid, OFF)
    press(wid, CHILD)
    press(wid, REGION, button=3)
    xdotool("key", "Escape")  # closes the engine's context menu the right button opened
    time.sleep(0.3)
    press(wid, REGION)
    press(wid, REGION, repeat=2)
    r = finish(server, app, wid)
    commands = [entry["cmd"] for entry in r["recorded"]]
    check(commands == ["plugin:window|start_dragging", "plugin:window|start_dragging",
                       "plugin:window|internal_toggle_maximize"],
          "a single press asks to drag, a double press to toggle maximize, nothing else is sent (%s)" % commands)
    check(all(entry["args"] in ({}, None) for entry in r["recorded"][:3]),
          "with no payload (%s)" % r["recorded"][:3])
    seen = [(s["id"], s["button"]) for s in r["seen"]]
    check(seen == [("off", 0), ("child", 0), ("region", 2), ("done", 0)],
          "the page sees the presses on \"false\", on the child and with the right button, and none taken (%s)"
          % seen)

    app, wid = start(server, ORVANE_TEST_FRONTEND)
    size = window_geometry(wid)
    before = position(wid)
    xdotool("mousemove", "--window", str(wid), str(REGION[0]), str(REGION[1]))
    xdotool("mousedown", "1")
    xdotool("mousemove_relative", "--", "150", "120")
    time.sleep(0.5)
    xdotool("mouseup", "1")
    time.sleep(0.5)
    check(position(wid) == before, "a press and move on a region leaves the window where it is: "
                                   "dragging is granted to no page (%s, %s)" % (before, position(wid)))
    press(wid, REGION, repeat=2)
    big = wait_for(lambda: window_geometry(wid)[0] > size[0] and window_geometry(wid), 10, "the maximized window")
    check(big[1] > size[1], "a double press maximizes the window (%s to %s)" % (size, big))
    press(wid, REGION, repeat=2)
    check(wait_for(lambda: window_geometry(wid) == size, 10, "the restored window"),
          "a second double press restores it (%s)" % (window_geometry(wid),))
    finish(server, app, wid)
finally:
    server.stop()
    wm.terminate()
