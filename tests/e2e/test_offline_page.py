"""The web-app host cannot be reached: the window shows the offline page instead of
the engine's error page, tries again after 1, 2, 4, ... seconds and at once when the
network comes back, and loads the web app as soon as the host answers, which then sees
what it sees on a good start (one /home load, the same user agent and headers, the
same history). A host answering with an error status is an answer: no offline page."""
import re
import subprocess

from harness import *

REPORT = r"""
fetch('/report', {method: 'POST', body: JSON.stringify({home: true, history: history.length,
  ua: navigator.userAgent, bridge: typeof window.__BRIDGE__})});
"""
# Headers that name the connection or the request's moment rather than the page.
VARYING = {"connection", "content-length"}


def home_reports(server):
    return [r for r in server.reports() if isinstance(r, dict) and r.get("home")]


def home_requests(server):
    return [r for r in server.requests() if r["path"] == "/home"]


def headers_of(request):
    return sorted((k.lower(), v) for k, v in request["headers"] if k.lower() not in VARYING)


def delays(app):
    return [int(s) for s in re.findall(r"next try of \S+ in (\d+) s", app.output())]


def start():
    app = Orvane(env={"ORVANE_LOG": "debug"})
    return app, main_window()


def stop(app, wid):
    close_window(wid)
    check(app.wait() == 0, "closing the window ends with status 0")


def show_output_on_failure(app):
    if sys.exc_info()[0] is not None:
        print("program output:\n" + app.output()[-4000:], flush=True)


# A good start: what the web app sees when its host answers at once.
server = WebAppServer()
server.scenario(home_script=REPORT)
app, wid = start()
good = server.wait_report("home")
good_headers = headers_of(home_requests(server)[0])
check(good["bridge"] == "object", "the web app's page has the bridge on a good start")
stop(app, wid)
server.stop()

# The host is down at start: the offline page, retries with growing delays.
app, wid = start()
try:
    wait_for(lambda: "the offline page is shown" in app.output(), 60, "the offline page")
    check("cannot be reached; showing the offline page" in app.output(),
          "a host that is down at start gets the offline page, not the engine's error page")
    wait_for(lambda: len(delays(app)) >= 3, 60, "three failed tries")
    check(delays(app)[:3] == [1, 2, 4], "the tries wait 1, 2, then 4 seconds (%s)" % delays(app))
    check(app.running(), "the program keeps running while offline")

    # The host comes up: the web app loads by itself, as on a good start.
    server = WebAppServer()
    server.scenario(home_script=REPORT)
    late = server.wait_report("home")
    check(len(home_requests(server)) == 1, "the host sees one /home load (%d)" % len(home_requests(server)))
    check(late["history"] == good["history"],
          "the offline page left no history entry (history.length %s, good start %s)"
          % (late["history"], good["history"]))
    check(late["ua"] == good["ua"] == "Orvane-Desktop/1.3.0", "the same user agent (%s)" % late["ua"])
    check(late["bridge"] == good["bridge"], "the same page scripts (window.__BRIDGE__ is %s)" % late["bridge"])
    late_headers = headers_of(home_requests(server)[0])
    check(late_headers == good_headers, "the same request headers as a good start:\n%s\n%s"
          % (late_headers, good_headers))
    wait_for(lambda: "its page is back" in app.output(), 30, "the program noticing the host is back")
    tries = len(delays(app))
    time.sleep(3)
    check(len(delays(app)) == tries and len(home_requests(server)) == 1,
          "once the page is back nothing tries again")
    stop(app, wid)
finally:
    show_output_on_failure(app)
    app.kill()
    server.stop()

# An answer with an error status is an answer: the web app's error page, no offline page.
server = WebAppServer()
try:
    server.scenario(home_status=500)
    app, wid = start()
    wait_for(lambda: home_requests(server), 60, "the /home request")
    time.sleep(4)
    check("offline page" not in app.output(), "/home answering 500 shows no offline page")
    check(len(home_requests(server)) == 1, "and is not tried again (%d loads)" % len(home_requests(server)))
    stop(app, wid)
finally:
    show_output_on_failure(app)
    app.kill()
    server.stop()

# Something else answers on the host's port, as a captive portal does: plain HTTP
# where TLS is expected, then a certificate the system does not trust. Both are the
# host not being reachable; the web app loads once the real host answers.
def foreign_server(args):
    proc = subprocess.Popen([sys.executable, os.path.join(SOURCE_DIR, "tests/servers/webapp_server.py"),
                             "--port", "443", *args], stdout=subprocess.PIPE, text=True)
    if not proc.stdout.readline().startswith("ready"):
        fail("the stand-in server did not start")
    return proc


untrusted = tempfile.mkdtemp(prefix="orvane-untrusted-")
subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-days", "2", "-subj", "/CN=" + HOST, "-addext", "subjectAltName=DNS:" + HOST,
                "-keyout", os.path.join(untrusted, "key.pem"), "-out", os.path.join(untrusted, "cert.pem")],
               check=True, capture_output=True)
for what, args in (("plain HTTP on the TLS port", ["--plain"]),
                   ("an untrusted certificate", ["--cert", os.path.join(untrusted, "cert.pem"),
                                                 "--key", os.path.join(untrusted, "key.pem")])):
    foreign = foreign_server(args)
    server = None
    try:
        app, wid = start()
        wait_for(lambda: "the offline page is shown" in app.output(), 60, "the offline page with " + what)
        check(app.running(), "%s gets the offline page" % what)
        foreign.terminate()
        foreign.wait(5)
        server = WebAppServer()
        server.scenario(home_script=REPORT)
        back = server.wait_report("home")
        check(back["history"] == good["history"] and len(home_requests(server)) == 1,
              "then the real host's page loads as on a good start (history.length %s, %d loads)"
              % (back["history"], len(home_requests(server))))
        stop(app, wid)
    finally:
        show_output_on_failure(app)
        app.kill()
        if foreign.poll() is None:
            foreign.terminate()
        if server:
            server.stop()

# The network comes back (a default route appears): the next try happens at once,
# not when its timer runs out.
app, wid = start()
server = None
try:
    wait_for(lambda: 8 in delays(app), 60, "the tries reaching an 8 s wait")
    server = WebAppServer()
    server.scenario(home_script=REPORT)
    timer_tries = app.output().count(" again\n")
    subprocess.run(["ip", "route", "add", "default", "dev", "orv0"], check=True)
    wait_for(lambda: "the network is back: trying" in app.output(), 30, "the network monitor's report")
    back = server.wait_report("home")
    check(app.output().count(" again\n") == timer_tries,
          "the page came back through the network monitor, not through the retry timer")
    check(back["history"] == good["history"] and len(home_requests(server)) == 1,
          "and again as on a good start (history.length %s, %d loads)" % (back["history"], len(home_requests(server))))
    stop(app, wid)
finally:
    show_output_on_failure(app)
    app.kill()
    if server:
        server.stop()
