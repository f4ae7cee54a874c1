"""The updater's page commands in the real window: refused to the web app (a
remote origin), and from a page of the application's own origin, against the
loopback host: a check with the page's own User-Agent header, two
downloads with their progress on a channel, a download whose signature fails
(progress, then the error, nothing kept), a closed update, and an install that
hands over to the installer and ends the program with status 0.

The startup routine sees the same manifest: its platform entry carries a bad
signature, so it gives up silently; the page picks the good entry by target."""
import os
from harness import *
from releases import DEV_KEY as dev_key, Releases

releases = Releases("e2e-update-cmds-")
work, record = releases.work, releases.record
release_zip, sign = releases.release_zip, releases.sign


good = release_zip("good.zip")
good_sig = sign(good, dev_key)
other_key = releases.other_key()
bad_sig = sign(good, other_key)
size = os.path.getsize(good)

REMOTE = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const refusal = await window.__BRIDGE_INTERNALS__.invoke('plugin:updater|check', {}).then(() => 'resolved', (e) => e);
  await fetch('/report', {method: 'POST', body: JSON.stringify({remote: refusal})});
  location.href = 'bridge://localhost/?case=updater_commands';
})();
"""


def entry(path, signature):
    return {"url": f"https://{HOST}{path}", "signature": signature}


manifest = {"status": 200, "body": {
    "version": "1.4.0", "notes": "Better things", "pub_date": "2026-12-01T10:00:00Z",
    "platforms": {"windows-x86_64-nsis": entry("/files/good.zip", bad_sig),
                  "page": entry("/files/good.zip", good_sig),
                  "bad": entry("/files/good.zip", bad_sig)}}}

server = WebAppServer()
try:
    server.scenario(home_script=REMOTE, update=manifest, files={"/files/good.zip": good})
    app = Orvane(args=["--page-install"], binary=ORVANE_TEST_FRONTEND)
    remote = server.wait_report("remote")["remote"]
    check(remote == "Command plugin:updater|check not allowed by ACL", "the web app may not drive updates: %s" % remote)
    out = server.wait_report("updater", 120)["updater"]
    check("thrown" not in out, "the page script ran through: %s\n%s" % (out, app.output()[-3000:]))

    check("no-such-target" in out["none"].get("err", ""), "an unknown target fails the check: %s" % out["none"])
    meta = out["check"].get("ok")
    check(isinstance(meta, dict) and list(meta) == ["rid", "currentVersion", "version", "date", "body", "rawJson"],
          "the check answers with the metadata members in order: %s" % out["check"])
    check(meta["currentVersion"] == "1.3.0" and meta["version"] == "1.4.0" and meta["date"] == "2026-12-01T10:00:00Z"
          and meta["body"] == "Better things" and meta["rawJson"] == manifest["body"], "metadata values: %s" % meta)
    page_checks = [dict((k.lower(), v) for k, v in r["headers"]) for r in server.requests()
                   if r["path"] == "/api/desktop/update"]
    agents = [h.get("user-agent") for h in page_checks]
    check("page-agent/1" in agents, "the page's User-Agent replaced the check's default: %s" % agents)
    check("object-agent/2" in agents, "the library's check turns a headers object into pairs: %s" % agents)
    check(all(h.get("user-agent", "").count("/") == 1 for h in page_checks), "one User-Agent per request")
    lib = out["lib"]
    check(lib["available"] is True and lib["version"] == "1.4.0", "the library's Update: %s" % lib)
    check(lib["early"] == "Update.install called before Update.download", "install before download: %s" % lib)
    check(lib["progress"][0] == "Started" and lib["progress"][-1] == "Finished", "library progress: %s" % lib)

    check(isinstance(out["first"].get("ok"), int) and isinstance(out["second"].get("ok"), int)
          and out["first"]["ok"] != out["second"]["ok"], "two downloads give two ids: %s %s" % (out["first"], out["second"]))
    msgs = out["firstMessages"]
    events = [m.get("message", {}).get("event") for m in msgs if "message" in m]
    check(events[0] == "Started" and events[-1] == "Finished" and set(events[1:-1]) == {"Progress"},
          "progress order Started, Progress..., Finished: %s" % events)
    check(msgs[0]["message"]["data"] == {"contentLength": size}, "Started carries the content length")
    check(sum(m["message"]["data"]["chunkLength"] for m in msgs if m.get("message", {}).get("event") == "Progress")
          == size, "the Progress pieces add up to the artefact")
    check([m["index"] for m in msgs] == list(range(len(msgs))), "indexes count from 0 in order")
    check(msgs[-1] == {"end": True, "index": len(msgs) - 1}, "the channel ends after the last message: %s" % msgs[-1])
    check(out["secondCount"] == len(msgs), "the second download streams the same messages")

    check(isinstance(out["bad"].get("err"), str) and out["bad"]["err"] != "",
          "a bad signature fails the download: %s" % out["bad"])
    bad_events = [m.get("message", {}).get("event") for m in out["badMessages"] if "message" in m]
    check(bad_events[0] == "Started" and bad_events[-1] == "Finished", "a failing download still reports progress")
    check(out["closed"].get("err", "").startswith("The resource id ") and out["closed"]["err"].endswith(" is invalid."),
          "a closed update is an invalid id: %s" % out["closed"])
    check(out["badArgs"] == {"err": "invalid HTTP header name"}, "header names are checked: %s" % out["badArgs"])

    status = app.wait(60)
    check(status == 0, "install hands over and ends the program with status 0 (got %s)\n%s" % (status, app.output()[-2000:]))
    wait_for(lambda: os.path.exists(record) and open(record).read().endswith("\n"), 10, "the installer's record")
    argv = open(record).read().split("\n")[:-1]
    check(argv == ["/P", "/R", "/UPDATE", "/ARGS", "--page-install"], "the installer's arguments: %s" % argv)
finally:
    server.stop()
