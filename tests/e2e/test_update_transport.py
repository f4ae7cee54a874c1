"""Artefacts travel as the endpoints may: the shipped program refuses an artefact
offered over plain http before any request reaches it (the start-up routine gives
up, the program runs on), and a build whose settings allow insecure update
transport (tests/insecure_updater) downloads the same artefact over http,
verifies it and hands it to the installer."""
import os
from harness import *
from releases import DEV_KEY as dev_key, Releases

ORVANE_INSECURE_UPDATER = os.path.join(BINARY_DIR, "tests", "orvane_test_insecure_updater")

releases = Releases("e2e-update-transport-")
work, record = releases.work, releases.record
good = releases.release_zip("good.zip")
good_sig = releases.sign(good, dev_key)

server = WebAppServer()
plain = WebAppServer(plain=True)
try:
    plain.scenario(files={"/files/good.zip": good})
    url = f"http://127.0.0.1:{plain.port}/files/good.zip"
    server.scenario(update={"status": 200, "body": {
        "version": "1.4.0", "notes": "Over http", "pub_date": "2026-12-01T10:00:00Z",
        "platforms": {"windows-x86_64-nsis": {"url": url, "signature": good_sig}}}})

    # Shipped settings: https only, refused before any request.
    app = Orvane()
    wid = main_window()
    wait_for(lambda: any(r["path"] == "/api/desktop/update" for r in server.requests()), 60, "the routine's check")
    time.sleep(3)
    check(app.running(), "the shipped program keeps running after an http artefact is offered")
    check(not [r for r in plain.requests() if r["path"] == "/files/good.zip"],
          "nothing was asked of the plain-http server")
    check(not os.path.exists(record), "no installer was started")
    close_window(wid)
    check(app.wait() == 0, "closing the window ends with status 0")

    # Insecure transport allowed: the same artefact comes over http and is installed.
    app = Orvane(args=["--over-http"], binary=ORVANE_INSECURE_UPDATER)
    status = app.wait(90)
    check(status == 0, "the program hands over to the installer and ends with status 0 (got %s)\n%s"
          % (status, app.output()[-2000:]))
    check([r for r in plain.requests() if r["path"] == "/files/good.zip"], "the artefact was fetched over http")
    wait_for(lambda: os.path.exists(record) and open(record).read().endswith("\n"), 10, "the installer's record")
    argv = open(record).read().split("\n")[:-1]
    check(argv == ["/P", "/R", "/UPDATE", "/ARGS", "--over-http"], "the installer's arguments: %s" % argv)
finally:
    plain.stop()
    server.stop()
