"""A document brought back by Back from the engine's back/forward cache keeps
its bridge: a page of the application's own origin that listens for the
window's close request and for an event of its own goes to a second document
and comes back (pageshow.persisted, the same document, not a reload). Back
there (also after it replaced the built-ins a restore could use), its events
reach it again, the second document's listener is not
delivered to it, a resize reaches it, and a close request is left to it: the
window stays open and the page is asked. Then the attack on the host's record
of listeners: a page asking for 5000 listeners gets the bound and a refusal
for the rest, the host's memory, threads and child processes stay where they
were, and a granted call right after is answered within a second."""
import os

from harness import *

LISTENER_LIMIT = 1024  # the listeners one web view may hold
REFUSAL = "too many event listeners: a web view holds at most %d" % LISTENER_LIMIT
RSS_GROWTH_BOUND_MIB = 64  # what the flood may add to the host's resident memory
REPLY_BOUND_MS = 1000


def navigate_to(case_query):
    return "if (location.pathname === '/home') location.href = 'bridge://localhost/?%s';" % case_query


def page_report(server, key, timeout=60.0):
    """The first report with `key`; a report of a failure in the page ends the test."""
    found = wait_for(lambda: [x for x in server.reports() if "caseError" in x or key in x], timeout, key)
    if "caseError" in found[0]:
        fail("the page's case failed: %r" % found[0])
    return found[0]


def restored_page_keeps_its_bridge(hostile):
    """With `hostile`, document A replaces the built-ins a restore could use
    (Reflect.ownKeys, Map.prototype.has, Promise.prototype.then, the event's
    `persisted` getter, addEventListener, ...) before it leaves."""
    print("-- %s document" % ("a hostile" if hostile else "a plain"), flush=True)
    server = WebAppServer()
    server.scenario(home_script=navigate_to("case=back_forward" + ("&hostile=1" if hostile else "")))
    app = Orvane(binary=ORVANE_TEST_FRONTEND)
    try:
        a = page_report(server, "onA")
        check(a["heard"], "document A hears its own event before it is left")
        b = page_report(server, "onB")
        check(b["heard"] and b["doc"] != a["doc"], "document B hears its own event")
        check(b["foreign"] == [], "no listener of the document it replaced is delivered to B (%r)" % b["foreign"])
        back = page_report(server, "restored")
        check(back["doc"] == a["doc"], "Back restores document A itself from the cache (persisted, same document)")
        print("restored document: %r" % back, flush=True)

        wid = main_window()
        xdotool("windowsize", wid, "600", "400")
        # Checked after the close request, which is the first thing a restored
        # page must not lose.
        resized = lambda: [x for x in server.reports() if x.get("resized") == {"width": 600, "height": 400}]
        try:
            wait_for(resized, 10, "bridge://resize 600x400")
        except SystemExit:
            pass

        close_window(wid)
        asked = wait_for(lambda: [x for x in server.reports() if "closeRequested" in x] or (not app.running()),
                         what="the close request or the program's end")
        if asked is True:
            fail("closing the window ended the program with status %s: the restored page was not asked"
                 % app.wait())
        asked = asked[0]
        check(asked["doc"] == a["doc"] and asked["closeRequested"] == {"event": "bridge://close-requested", "id": True},
              "the restored page is asked (%r)" % asked)
        check(back["heard"], "the restored document hears its own event again (%r)" % back)
        check(back["foreign"] == [], "no id of another document is delivered to it (%r)" % back["foreign"])
        check([x["doc"] for x in resized()] == [a["doc"]], "the window's resize reaches the restored document")
        page_report(server, "closeUnlistened")
        time.sleep(1)
        check(app.running() and windows_named("Orvane"), "the window stays open: the page decides")
        close_window(main_window())
        check(app.wait() == 0, "once the page stops listening the close ends the program with 0")
    except SystemExit:
        print("program output:\n" + app.output()[-4000:], flush=True)
        raise
    finally:
        app.kill()
        server.stop()


def listener_flood_is_bounded():
    server = WebAppServer()
    server.scenario(home_script=navigate_to("case=back_forward&page=flood"))
    app = Orvane(binary=ORVANE_TEST_FRONTEND)
    try:
        page_report(server, "floodReady")
        time.sleep(1)
        rest = host_figures(app.proc.pid)
        flooded = page_report(server, "flooded", timeout=240)
        after = host_figures(app.proc.pid)
        print("listener flood: host at rest %r, after 5000 listens %r; page saw %r, granted call %.0f ms"
              % (rest, after, flooded["flooded"], flooded["replyMs"]), flush=True)
        check(flooded["flooded"] == {"accepted": LISTENER_LIMIT, "refused": {REFUSAL: 5000 - LISTENER_LIMIT}},
              "the web view gets %d listeners and every further listen is refused with the limit text (%r)"
              % (LISTENER_LIMIT, flooded["flooded"]))
        check(after["rss_mib"] - rest["rss_mib"] < RSS_GROWTH_BOUND_MIB,
              "the host's memory stays within %d MiB of its resting size (%d -> %d MiB)"
              % (RSS_GROWTH_BOUND_MIB, rest["rss_mib"], after["rss_mib"]))
        check(after["threads"] <= rest["threads"] + 4 and after["children"] <= rest["children"],
              "threads and child processes stay as they were (%r -> %r)" % (rest, after))
        check(isinstance(flooded["version"], str) and flooded["replyMs"] < REPLY_BOUND_MS,
              "a granted call right after is answered within %d ms (%.0f ms)" % (REPLY_BOUND_MS, flooded["replyMs"]))
    except SystemExit:
        print("program output:\n" + app.output()[-4000:], flush=True)
        raise
    finally:
        app.kill()
        server.stop()


restored_page_keeps_its_bridge(hostile=False)
restored_page_keeps_its_bridge(hostile=True)
listener_flood_is_bounded()
