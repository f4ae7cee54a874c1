"""Navigating to the application's own origin shows the embedded local page, which
replaces itself with the web app's origin (no history entry to go back to);
window.close() in a page removes the web view while the window stays."""
from harness import *

PAGE_SCRIPT = r"""
(function () {
  if (location.pathname === '/home' && !sessionStorage.getItem('went')) {
    sessionStorage.setItem('went', '1');
    setTimeout(function () { location.href = 'bridge://localhost/'; }, 200);
  } else if (location.pathname === '/') {
    fetch('/report', {method: 'POST', body: JSON.stringify({root: true, history: history.length,
      referrer: document.referrer})});
  }
})();
"""

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
app = Orvane()
try:
    report = server.wait_report("root")
    paths = [r["path"] for r in server.requests() if not r["path"].startswith("/api/")]
    check(paths[:2] == ["/home", "/"], "the local page sent the window on to the web app's origin (%s)" % paths)
    check(report["history"] == 2, "the local page left no history entry (history.length %s)" % report["history"])
    check(app.running(), "the program keeps running")
    close_window(main_window())
    check(app.wait() == 0, "closing the window ends with status 0")

    # window.close() in the page: the web view goes, the window frame stays.
    server.scenario(home_script="setTimeout(function(){ window.close(); }, 300);")
    app = Orvane()
    wid = main_window()
    time.sleep(2.5)
    check(app.running(), "window.close() did not end the program")
    check(windows_named("Orvane") == [wid], "the window frame stays after window.close()")
    close_window(wid)
    check(app.wait() == 0, "the close button still ends the program with status 0")
finally:
    app.kill()
    server.stop()
