"""The engine's own bars are drawn over the page, not beside it: while the find
bar (Ctrl+F, real keys), a permission prompt (a real click asks for
notifications) and a download's row in the download bar each show in turn, a
page of the application's own origin finds webview_position at 0, 0,
webview_size equal to inner_size and its own viewport unchanged, and neither
bridge://resize nor a DOM resize reaches it. Each bar is seen in the program's
debug output ("find in page ...", "permission prompt shown: ...",
"download shown: ...")."""
import os
import re

from harness import *

WORD = "application"


def scenario(step):
    return dict(home_script="location.href = 'bridge://localhost/?case=bars_over_page';",
                pages={"/step": {"body": step, "headers": {"Access-Control-Allow-Origin": "*"}}})


wm = start_window_manager()
server = WebAppServer()
server.scenario(**scenario("none"))
app = Orvane(binary=ORVANE_TEST_FRONTEND, env={"ORVANE_LOG": "debug"})


def log_line(pattern, what, timeout=30):
    rx = re.compile(pattern, re.M)
    return wait_for(lambda: rx.search(app.output()), timeout, what)


def measured(phase):
    """The page's figures in this phase; the screen is kept in the test's output folder."""
    server.scenario(**scenario(phase))
    found = wait_for(lambda: next((r for r in server.reports() if r.get("phase") == phase), None), 30,
                     "the page's figures with the %s" % phase)
    screenshot(os.path.join(output_dir(), phase.replace(" ", "-") + ".png"))
    return found


try:
    server.wait_report("barsLoaded")
    wid = main_window()
    xdotool("windowactivate", "--sync", wid)
    xdotool("windowfocus", "--sync", wid)
    before = measured("baseline")
    inner = before["innerSize"].get("ok")
    check(inner == {"width": 1280, "height": 800}, "without a bar the client area is 1280 x 800 (%s)" % inner)
    check(before["webviewPosition"] == {"ok": {"x": 0, "y": 0}} and before["webviewSize"] == {"ok": inner}
          and before["viewport"] == inner, "and the web view and the page's viewport fill it (%s)" % before)

    # The find bar, with a word it finds.
    xdotool("key", "ctrl+f")
    time.sleep(0.5)
    xdotool("type", "--delay", "60", WORD)
    log_line(r'find in page "%s": 1 match' % WORD, "the find bar's count")
    shown = {"the find bar": measured("find bar")}
    xdotool("key", "Escape")

    # A permission prompt of the application's own origin.
    time.sleep(0.5)
    xdotool("mousemove", "--window", wid, "640", "400")
    time.sleep(0.3)
    xdotool("click", "1")
    log_line(re.escape("permission prompt shown: bridge://localhost wants to show notifications.") + "$",
             "the permission prompt")
    shown["the permission prompt"] = measured("permission prompt")
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+d")
    asked = server.wait_report("barsAsked")
    check(asked["barsAsked"] == "denied", "Deny in the prompt answers the page (%s)" % asked)

    # A download's row in the download bar.
    server.scenario(**scenario("download"))
    log_line(r"download shown: bars-over-page.*\.txt -> ", "the download's row")
    log_line(r"download finished: .*bars-over-page.*\.txt$", "the download to finish")
    shown["a download row"] = measured("download bar")

    for bar, r in shown.items():
        check(r["innerSize"] == {"ok": inner}, "with %s inner_size stays %s (%s)" % (bar, inner, r["innerSize"]))
        check(r["webviewPosition"] == {"ok": {"x": 0, "y": 0}},
              "with %s webview_position stays 0, 0 (%s)" % (bar, r["webviewPosition"]))
        check(r["webviewSize"] == {"ok": inner}, "with %s webview_size equals inner_size (%s)" % (bar, r["webviewSize"]))
        check(r["viewport"] == inner, "with %s the page's viewport stays %s (%s)" % (bar, inner, r["viewport"]))
        check(r["resizes"] == [] and r["domResizes"] == 0,
              "with %s no bridge://resize and no DOM resize reached the page (%s, %d)"
              % (bar, r["resizes"], r["domResizes"]))

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
except SystemExit:
    print("program output:\n" + app.output()[-4000:], flush=True)
    raise
finally:
    app.kill()
    server.stop()
    wm.terminate()
