"""The main window shows the web app's /home page with the configured user agent,
opens nothing for window.open or a link to a named target, and ends with status 0
when closed."""
from harness import *

PAGE_SCRIPT = r"""
(function () {
  var opened = window.open('https://%HOST%/opened-by-window-open');
  var a = document.createElement('a');
  a.href = 'https://%HOST%/named-target';
  a.target = 'other';
  a.textContent = 'other';
  document.body.appendChild(a);
  a.click();
  setTimeout(function () {
    fetch('/report', {method: 'POST', body: JSON.stringify({
      main: true, openResult: String(opened), width: window.innerWidth, height: window.innerHeight,
      ua: navigator.userAgent, href: location.href})});
  }, 500);
})();
""".replace("%HOST%", HOST)

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
app = Orvane()
try:
    report = server.wait_report("main")
    homes = [r for r in server.requests() if r["path"] == "/home"]
    check(len(homes) >= 1, "the server received GET /home")
    ua = [v for k, v in homes[0]["headers"] if k.lower() == "user-agent"]
    check(ua == ["Orvane-Desktop/1.3.0"], "the user agent is exactly Orvane-Desktop/1.3.0 (got %r)" % ua)
    check(report["ua"] == "Orvane-Desktop/1.3.0", "navigator.userAgent is the configured one")
    check(report["openResult"] == "null", "window.open yields no window")
    check((report["width"], report["height"]) == (1280, 800), "the page sees a 1280 x 800 viewport (%sx%s)"
          % (report["width"], report["height"]))
    check(report["href"] == f"https://{HOST}/home", "the page stayed on /home after the named-target click")

    wid = main_window()
    check(len(windows_named("Orvane")) == 1, "exactly one window titled Orvane")
    check(window_geometry(wid) == (1280, 800), "the window's client area is 1280 x 800 (%s x %s)"
          % window_geometry(wid))
    paths = [r["path"] for r in server.requests()]
    check("/opened-by-window-open" not in paths, "window.open loaded nothing")
    check("/named-target" not in paths, "the link with target other loaded nothing")

    close_window(wid)
    status = app.wait()
    check(status == 0, "closing the window ends the process with status 0 (got %s)" % status)
finally:
    app.kill()
    server.stop()
