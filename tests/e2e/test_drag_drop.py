"""Files dragged onto the window from another X client (the XDND protocol, as
a file manager speaks it) reach the page as bridge://drag-enter, drag-over,
drag-drop and drag-leave, with page paths and positions relative to the web
view; the page's document itself receives no drag."""
import os
import pathlib

from harness import *
from xdnd import FileDrag

NAVIGATE = r"""
if (location.pathname === '/home') location.href = 'bridge://localhost/?case=drag_drop';
"""


def window_origin(wid):
    out = subprocess.run(["xwininfo", "-id", str(wid)], capture_output=True, text=True).stdout
    vals = {}
    for line in out.splitlines():
        line = line.strip()
        for key in ("Absolute upper-left X", "Absolute upper-left Y"):
            if line.startswith(key + ":"):
                vals[key] = int(line.split(":")[1])
    return vals["Absolute upper-left X"], vals["Absolute upper-left Y"]


def drags():
    return [(r["drag"], r["payload"]) for r in server.reports() if "drag" in r]


folder = pathlib.Path(tempfile.mkdtemp(prefix="orvane-drop-"))
files = [folder / "report one.txt", folder / "photo.png"]
for f in files:
    f.write_text("x")
uris = [f.as_uri() for f in files] + ["https://example.org/not-a-file"]
page_paths = ["Z:" + str(f).replace("/", "\\") for f in files]

server = WebAppServer()
server.scenario(home_script=NAVIGATE)
app = Orvane(binary=ORVANE_TEST_FRONTEND)
try:
    server.wait_report("dragReady")
    wid = main_window()
    ox, oy = window_origin(wid)

    # A drag that enters, moves and leaves.
    drag = FileDrag(wid, uris)
    drag.enter()
    drag.position(ox + 100, oy + 80)
    drag.pump(1.5)
    drag.position(ox + 130, oy + 90)
    drag.pump(1.0)
    drag.leave()
    drag.pump(1.0)
    drag.close()
    seen = wait_for(lambda: drags() if len(drags()) >= 3 else None, what="three drag events")
    check(seen[0] == ("bridge://drag-enter", {"paths": page_paths, "position": {"x": 100, "y": 80}}),
          "drag-enter carries the files as page paths and the position in the web view (%r)" % (seen[0],))
    check(seen[1] == ("bridge://drag-over", {"position": {"x": 130, "y": 90}}), "drag-over carries the position (%r)"
          % (seen[1],))
    check(seen[2] == ("bridge://drag-leave", None), "drag-leave has no payload (%r)" % (seen[2],))
    check(any(s[0] for s in drag.statuses), "the drop target accepted the file drag (%r)" % drag.statuses)

    # A drag that is dropped.
    drag = FileDrag(wid, uris[:1])
    drag.enter()
    drag.position(ox + 200, oy + 150)
    drag.pump(1.5)
    drag.drop()
    drag.pump(1.5)
    drag.close()
    seen = wait_for(lambda: drags()[3:] if len(drags()) >= 5 else None, what="the drop's events")
    check(seen[0] == ("bridge://drag-enter", {"paths": page_paths[:1], "position": {"x": 200, "y": 150}}),
          "the second drag enters (%r)" % (seen[0],))
    check(seen[1] == ("bridge://drag-drop", {"paths": page_paths[:1], "position": {"x": 200, "y": 150}}),
          "drag-drop carries the paths and the position (%r)" % (seen[1],))
    check(drag.finished is not None and drag.finished[0], "the drop was finished as accepted (%r)" % (drag.finished,))
    time.sleep(1)
    check(len(drags()) == 5, "a drop is not followed by a leave (%r)" % drags())
    check(not [r for r in server.reports() if "domDrag" in r], "the page's document saw no drag")

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
except SystemExit:
    print("program output:\n" + app.output()[-4000:], flush=True)
    raise
finally:
    app.kill()
    server.stop()
