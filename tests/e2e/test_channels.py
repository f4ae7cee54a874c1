"""Channels from the host to a page in the real engine: JSON under 8192 bytes
and bytes under 1024 are pasted into the evaluated script, at those sizes they
are parked and fetched once; a parked message overtaken by later small ones is
still handed on first; the channel-data fetch texts."""
from harness import *

RECORDER = os.path.join(BINARY_DIR, "tests", "orvane_test_recorder")

server = WebAppServer()
server.scenario(home_script="location.href = 'bridge://localhost/?case=channels';")
app = Orvane(binary=RECORDER)
try:
    r = server.wait_report("channels", timeout=120)["channels"]
    check("thrown" not in r, "the channels case ran through (%s)" % r.get("thrown"))
    # Parked bodies take data ids from one counter that starts at 0.
    for name, size, kind, parked in [("json8191", 8191, "json", []), ("json8192", 8192, "json", ["0"]),
                                     ("bytes1023", 1023, "bytes", []), ("bytes1024", 1024, "bytes", ["1"])]:
        got = r[name]
        check(got["ended"] == "ended" and got["received"] == [{kind: size}],
              "%s: one message of %d bytes, then the end (%s)" % (name, size, got))
        check(got["fetched"] == parked, "%s: %s (channel-data fetches %s)" % (
            name, "parked as data id %s and fetched once" % parked if parked else "pasted into the script",
            got["fetched"]))
    order = r["order"]
    check(order["received"] == [{"json": 20000}, {"json": 3}, {"json": 4}] and order["ended"] == "ended",
          "messages reach the handler in index order whatever the arrival order (%s)" % order)
    check(order["fetched"] == ["2"], "only the large message was fetched (%s)" % order["fetched"])
    check(r["again"] == ["data not found", "data not found"], "a parked body is fetched once (%s)" % r["again"])
    check(r["missingHeader"] == "missing channel id header" and r["badHeader"] == "missing channel id header",
          "a fetch without a valid id header is refused (%s, %s)" % (r["missingHeader"], r["badHeader"]))
    close_window(main_window())
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
