"""Cookies and local storage set by the web app in one run are there in the next
run: the profile folder persists."""
import os
from harness import *

PAGE_SCRIPT = r"""
(function () {
  var run = Number(localStorage.getItem('e2e-run') || '0') + 1;
  var seen = {cookie: document.cookie, stored: localStorage.getItem('e2e-value')};
  localStorage.setItem('e2e-run', String(run));
  localStorage.setItem('e2e-value', 'kept-' + run);
  document.cookie = 'e2e=cookie-' + run + '; Max-Age=86400; Secure; SameSite=Lax';
  fetch('/report', {method: 'POST', body: JSON.stringify({['run' + run]: seen})});
})();
"""

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
try:
    for run in (1, 2):
        app = Orvane()
        report = server.wait_report(f"run{run}")
        if run == 1:
            check(report["run1"] == {"cookie": "", "stored": None}, "the first run starts with an empty profile")
        else:
            check(report["run2"]["stored"] == "kept-1", "local storage of run 1 is there in run 2")
            check(report["run2"]["cookie"] == "e2e=cookie-1", "the cookie of run 1 is there in run 2")
        close_window(main_window())
        check(app.wait() == 0, f"run {run} ends with status 0")
    data_home = os.environ.get("XDG_DATA_HOME", os.path.expanduser("~/.local/share"))
    folders = [d for d in os.listdir(data_home) if d.endswith(".desktop")]
    check(len(folders) == 1, "the profile lives in one folder named by the identifier (%s)" % folders)
finally:
    server.stop()
