"""Named events in the real window, from a page of the application's own
origin: which listeners each target reaches, two listeners in one document, a
once-style listener, unlisten on both sides, the name check, a reload that
leaves the old document's listeners behind, and the window's own events: a
resize and a move reach the page in physical pixels, a close request is left
to a page that listens for it, and without such a listener the window closes."""
from harness import *

NAVIGATE = r"""
if (location.pathname === '/home') location.href = 'bridge://localhost/?case=events';
"""

NAME_TEXT = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."

server = WebAppServer()
server.scenario(home_script=NAVIGATE)
app = Orvane(binary=ORVANE_TEST_FRONTEND)
try:
    def page_report(key):
        """The first report with `key`; a report of a failure in the page ends the test."""
        found = wait_for(lambda: [x for x in server.reports() if "caseError" in x or key in x], what=key)
        if "caseError" in found[0]:
            fail("the page's case failed: %r" % found[0])
        return found[0]

    r = page_report("phase1")
    ids = r["ids"]
    check(all(isinstance(i, int) for i in ids) and ids == sorted(ids) and len(set(ids)) == 6,
          "listen replies increasing event ids (%r)" % ids)
    expected = [
        ["all", n, True, "rules"] for n in ["window", "webview", "any", "anyLabel", "otherWindow", "app"]
    ] + [
        ["to-any", n, True, "rules"] for n in ["window", "webview", "any", "anyLabel", "otherWindow", "app"]
    ] + [
        ["to-label-main", "window", True, "rules"], ["to-label-main", "webview", True, "rules"],
        ["to-label-main", "any", True, "rules"],
        ["to-window-main", "window", True, "rules"], ["to-window-main", "any", True, "rules"],
        ["to-webview-main", "webview", True, "rules"], ["to-webview-main", "any", True, "rules"],
        ["to-webview-window-main", "any", True, "rules"],
        ["to-window-other", "any", True, "rules"], ["to-window-other", "otherWindow", True, "rules"],
        ["to-app", "any", True, "rules"], ["to-app", "app", True, "rules"],
    ]
    got = r["rules"]
    for payload in ["all", "to-any", "to-label-main", "to-window-main", "to-webview-main",
                    "to-webview-window-main", "to-window-other", "to-app"]:
        want = [e[1] for e in expected if e[0] == payload]
        seen = [e[1] for e in got if e[0] == payload]
        check(seen == want, "an emit %s reaches %s (got %s)" % (payload, want, seen))
    check(all(e[2] and e[3] == "rules" for e in got), "each handler sees its own id and the event name")
    check(len(got) == len(expected), "no other deliveries (%d)" % len(got))
    check(r["emitReply"] is None, "emit replies null")

    pair = r["pair"]
    check(pair["seen"] == [["first", pair["first"], {"n": 1}], ["second", pair["second"], {"n": 1}]],
          "two listeners of one event both run, each with its own id (%r)" % pair)
    record = r["record"]
    check(record["proto"] and record["writable"] is False and record["configurable"] is True
          and record["value"]["target"] == {"kind": "Any"} and isinstance(record["value"]["handlerId"], int),
          "the listener record: null-prototype containers, {target, handlerId}, configurable, read-only (%r)"
          % record)

    check(r["once"]["runs"] == 1 and r["once"]["warnings"] == [],
          "a once-style listener runs once and the host stops delivering to it (%r)" % r["once"])
    check(r["unlistenReply"] is None, "unlisten replies null")
    check(r["unlisten"]["runs"] == 1, "after unlisten the handler runs no more")
    warnings = r["unlisten"]["warnings"]
    check(len(warnings) == 1 and warnings[0].startswith("[BRIDGE] Couldn't find callback id "),
          "only a listener unregistered on the page alone still gets a delivery (%r)" % warnings)
    check(r["unlistenUnknown"] == {"ok": None}, "unlistening an unknown id changes nothing and replies null")
    check(r["missingRecord"] == "TypeError", "unregisterListener of a missing record throws a TypeError")
    check(r["pluginInternals"] == [True, ["unregisterListener"]],
          "__BRIDGE_EVENT_PLUGIN_INTERNALS__ is frozen with unregisterListener (%r)" % r["pluginInternals"])

    names = r["names"]
    check(names["space"] == {"err": "invalid args `event` for command `listen`: " + NAME_TEXT},
          "a name with a space is refused (%r)" % names["space"])
    check(names["dot"] == {"err": "invalid args `event` for command `emit`: " + NAME_TEXT}, "emit of a.b is refused")
    check(names["bang"] == {"err": "invalid args `event` for command `emit_to`: " + NAME_TEXT},
          "emit_to of hey! is refused")
    check(names["unlisten"] == {"err": "invalid args `event` for command `unlisten`: " + NAME_TEXT},
          "unlisten of a name with a space is refused")
    check(names["number"] == {"err": "invalid args `event` for command `emit`: invalid type: integer `7`, "
                                     "expected a string"}, "a number for a name is refused (%r)" % names["number"])
    check(names["badTarget"] == {"err": "invalid args `target` for command `emit_to`: invalid type: string "
                                        "\"main\", expected internally tagged enum EventTarget"},
          "a bare string target is refused on the host (%r)" % names["badTarget"])
    check(isinstance(names["unicode"].get("ok"), int), "letters and digits of other scripts pass (%r)"
          % names["unicode"])
    check(r["emptyName"] == "empty name", "the empty name is a valid event")

    r2 = page_report("phase2")
    after = r2["afterReload"]
    check(r2.get("oldRecord") is None, "the reloaded document holds no record of the old listener")
    check(after["planted"] == 0, "the host delivers nothing to the old document's listener id after a reload (%r)"
          % after)
    check(after["fresh"] == [after["freshId"]] and after["freshId"] > after["before"],
          "a listener of the new document receives the event (%r)" % after)

    page_report("windowReady")
    wid = main_window()
    xdotool("windowsize", wid, "640", "480")
    resized = wait_for(lambda: [x["resized"] for x in server.reports() if "resized" in x
                                and x["resized"] == {"width": 640, "height": 480}], what="bridge://resize 640x480")
    check(bool(resized), "a resize delivers bridge://resize with the physical size {width: 640, height: 480}")
    xdotool("windowmove", wid, "40", "30")
    moved = wait_for(lambda: [x["moved"] for x in server.reports() if "moved" in x
                              and x["moved"] == {"x": 40, "y": 30}], what="bridge://move 40,30")
    check(bool(moved), "a move delivers bridge://move with the position {x: 40, y: 30}")

    # Keyboard focus moved away to the root window and back.
    root = [l for l in subprocess.run(["xwininfo", "-root"], capture_output=True, text=True).stdout.splitlines()
            if "Window id" in l][0].split()[3]
    xdotool("windowfocus", "--sync", wid)
    xdotool("windowfocus", "--sync", root)
    blur = wait_for(lambda: [x for x in server.reports() if "blur" in x], what="bridge://blur")[0]
    xdotool("windowfocus", "--sync", wid)
    focus = wait_for(lambda: [x for x in server.reports() if "focus" in x and x["received_at"] > blur["received_at"]],
                     what="bridge://focus after the blur")[0]
    check(blur["blur"] is None and focus["focus"] is None,
          "moving the keyboard focus away and back delivers bridge://blur, then bridge://focus")

    close_window(wid)
    closing = server.wait_report("closeRequested")
    check(closing["closeRequested"] == {"event": "bridge://close-requested", "payload": None, "id": True},
          "the page that listens receives bridge://close-requested (%r)" % closing)
    server.wait_report("closeUnlistened")
    time.sleep(1)
    check(app.running() and windows_named("Orvane"), "with a listener the window stays open: the page decides")
    check(not [x for x in server.reports() if "wrongTarget" in x],
          "a close-request listener for a web view target is not reached")

    close_window(main_window())
    check(app.wait() == 0, "without a listener the close request closes the window and the program ends with 0")
except SystemExit:
    print("program output:\n" + app.output()[-4000:], flush=True)
    raise
finally:
    app.kill()
    server.stop()
