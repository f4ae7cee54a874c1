"""Closing the window ends the program at once, whatever update work hangs on a
silent host: eight page checks whose host never answers (other commands of the
page are still answered meanwhile), a page download and a download-and-install
whose artefact stalls mid-body, and the startup routine hanging in its check or
in its download. Each time the program ends with status 0 within a couple of
seconds of the close, and leaves nothing in the temporary folder."""
import os
import tempfile
import zipfile
from harness import *
from releases import DEV_KEY as dev_key, Releases

releases = Releases("e2e-exit-")
good = releases.release_zip("good.zip")
# Large enough that the first kilobyte is a small part of it: the rest never comes.
with zipfile.ZipFile(good, "a") as z:
    z.writestr("padding.bin", os.urandom(256 * 1024), compress_type=zipfile.ZIP_STORED)
good_sig = releases.sign(good, dev_key)
stalling = {"file": good, "hang_after": 1000}

# A generous bound for "at once": the program waits for nothing, so it ends in well
# under a second; a hanging transfer would hold it for as long as the host is silent.
EXIT_BOUND = 2.5


def own_page(mode):
    return ("if (location.pathname === '/home') location.href = "
            "'bridge://localhost/?case=exit_during_network&mode=%s';" % mode)


def manifest(platforms):
    return {"status": 200, "body": {"version": "1.4.0", "platforms": {
        key: {"url": f"https://{HOST}{path}", "signature": good_sig} for key, path in platforms.items()}}}


def close_and_time(app, wid, name):
    started = time.monotonic()
    close_window(wid)
    status = app.wait(60)
    took = time.monotonic() - started
    check(status == 0, f"{name}: the program ends with status 0 (got {status})\n" + app.output()[-2000:])
    check(took < EXIT_BOUND, f"{name}: the program ends {took:.2f} s after the close (bound {EXIT_BOUND} s)")


def check_nothing_left(temp, name):
    left = sorted(os.listdir(temp))
    check(left == [], f"{name}: nothing is left in the temporary folder: {left}")


def run(name, binary, scenario, wait_until):
    """Starts the program with its own temporary folder, waits until the work hangs,
    closes the window, and checks the exit."""
    server._call("DELETE", "/__reports")
    server.scenario(**scenario)
    temp = tempfile.mkdtemp(prefix="e2e-exit-tmp-")
    app = Orvane(binary=binary, env={"TMPDIR": temp})
    wid = main_window()
    wait_until()
    check(app.running(), f"{name}: the program runs while the work hangs")
    close_and_time(app, wid, name)
    check_nothing_left(temp, name)
    return app


def update_requests(path="/api/desktop/update"):
    return [r for r in server.requests() if r["path"] == path]


server = WebAppServer()
try:
    # Eight page checks and the startup check, all on a host that never answers.
    def checks_hang():
        wait_for(lambda: len(update_requests()) >= 9, 60, "the nine hanging checks")
        answered = server.wait_report("answered", 60)["answered"]
        check(answered["version"] == {"ok": "1.3.0"}, "the page is answered while checks hang: %s" % answered)
        check(answered["limited"].get("err", "").startswith("error sending request"),
              "a check with a timeout is answered beside the hanging ones: %s" % answered["limited"])
        check("ok" in answered["path"] or "err" in answered["path"], "a path command is answered: %s" % answered)
        check(answered["settled"] == 0, "the eight checks are still waiting when the window closes")
    run("page checks", ORVANE_TEST_FRONTEND, dict(home_script=own_page("checks"), update={"hang": True}), checks_hang)

    # A page download and a download-and-install, and the startup routine's
    # download, all stalled after the first kilobyte of the artefact.
    def downloads_hang():
        wait_for(lambda: any(isinstance(r, dict) and ("downloading" in r or "thrown" in r) for r in server.reports()),
                 60, "the page's downloads")
        thrown = [r["thrown"] for r in server.reports() if isinstance(r, dict) and "thrown" in r]
        check(not thrown, "the page script ran through: %s" % thrown)
        events = server.wait_report("downloading", 60)["downloading"]
        check("Progress" in events["download"] and "Progress" in events["install"],
              "both page downloads are under way: %s" % events)
        wait_for(lambda: len(update_requests("/files/stall.zip")) >= 3, 60, "the three stalled downloads")
    run("page downloads", ORVANE_TEST_FRONTEND,
        dict(home_script=own_page("download"), files={"/files/stall.zip": stalling},
             update=manifest({"windows-x86_64-nsis": "/files/stall.zip", "page": "/files/stall.zip"})),
        downloads_hang)

    # The startup routine alone, in the program as users get it.
    run("startup check", ORVANE, dict(update={"hang": True}),
        lambda: wait_for(lambda: update_requests(), 60, "the startup check"))
    run("startup download", ORVANE,
        dict(update=manifest({"windows-x86_64-nsis": "/files/stall.zip"}), files={"/files/stall.zip": stalling}),
        lambda: wait_for(lambda: update_requests("/files/stall.zip"), 60, "the startup download"))
    check(not os.path.exists(releases.record), "no installer was started")
finally:
    server.stop()
