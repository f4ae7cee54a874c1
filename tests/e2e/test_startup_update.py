"""The startup update routine with the real program: a newer release whose ZIP
holds an executable installer script is downloaded, verified against the
development key with Debian's minisign, started with /P /R /UPDATE /ARGS and the
program's arguments, and the program ends with status 0. A bad signature, a
missing artefact, an endpoint that drops the connection or one that never answers
leave the program running as if nothing happened."""
import os
from harness import *
from releases import DEV_KEY as dev_key, Releases

releases = Releases("e2e-update-")
work, record = releases.work, releases.record
release_zip, sign = releases.release_zip, releases.sign


def manifest(url, signature):
    return {"status": 200, "body": {"version": "1.4.0", "notes": "Better things", "pub_date": "2026-12-01T10:00:00Z",
                                    "platforms": {"windows-x86_64-nsis": {"url": url, "signature": signature}}}}


good = release_zip("good.zip")
good_sig = sign(good, dev_key)
other_key = releases.other_key()
bad_sig = sign(release_zip("bad.zip"), other_key)

server = WebAppServer()
try:
    # Failures: the program keeps running, shows nothing, starts nothing.
    failures = {
        "bad signature": dict(update=manifest(f"https://{HOST}/files/bad.zip", bad_sig),
                              files={"/files/bad.zip": os.path.join(work, "bad.zip")}),
        "missing artefact": dict(update=manifest(f"https://{HOST}/files/none.zip", good_sig)),
        "dropped connection": dict(update={"drop": True}),
    }
    for name, scenario in failures.items():
        server._call("DELETE", "/__reports")
        server.scenario(**scenario)
        app = Orvane()
        wid = main_window()
        want = "/api/desktop/update" if name == "dropped connection" else "/files/"
        wait_for(lambda: any(r["path"].startswith(want) for r in server.requests()), 60, f"the {name} request")
        time.sleep(1.5)
        check(app.running(), f"{name}: the program keeps running")
        check(not os.path.exists(record), f"{name}: no installer was started")
        check(windows_named("Orvane") == [wid], f"{name}: only the main window is shown")
        close_window(wid)
        check(app.wait() == 0, f"{name}: closing the window ends with status 0")

    # An endpoint that never answers does not hold the program when the user closes it.
    server.scenario(update={"delay": 120})
    app = Orvane()
    wid = main_window()
    wait_for(lambda: any(r["path"] == "/api/desktop/update" for r in server.requests()), 60, "the slow check")
    started = time.monotonic()
    close_window(wid)
    status = app.wait(20)
    check(status == 0, "closing during a check ends with status 0 (got %s)\n%s" % (status, app.output()[-2000:]))
    check(time.monotonic() - started < 30, "closing during a check does not wait for it (the check hangs 120 s)")

    # A valid newer release: downloaded, verified, installer started, program ends with 0.
    server._call("DELETE", "/__reports")
    server.scenario(update=manifest(f"https://{HOST}/files/good.zip", good_sig),
                    files={"/files/good.zip": good})
    app = Orvane(args=["--from-e2e", "x"])
    status = app.wait(60)
    check(status == 0, "the program ends with status 0 after handing over to the installer (got %s)" % status)
    wait_for(lambda: os.path.exists(record) and open(record).read().endswith("\n"), 10, "the installer's record")
    argv = open(record).read().split("\n")[:-1]
    check(argv == ["/P", "/R", "/UPDATE", "/ARGS", "--from-e2e", "x"], "the installer got the passive switches and "
          "the program's arguments (%s)" % argv)
    reqs = {r["path"]: dict((k.lower(), v) for k, v in r["headers"]) for r in server.requests()}
    check(reqs["/api/desktop/update"]["user-agent"] == "bridge-plugin-updater/2.10.1", "the check's user agent")
    check(reqs["/api/desktop/update"]["accept"] == "application/json", "the check asks for JSON")
    check("/files/good.zip" in reqs, "the artefact was downloaded")
finally:
    server.stop()
