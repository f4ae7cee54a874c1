"""The request and message limits leave room for what pages really send: an
image of 1024 x 1024 pixels whose every byte is 255 (the longest JSON text a
pixel byte takes) is made on the command scheme and on the message channel
(a page whose policy blocks the scheme); an image eight rows taller (past the
room kept for the rest of the request) is refused with the limit text of the
transport."""
from harness import *

LIMIT = (16 << 20) + (64 << 10)

server = WebAppServer()
try:
    for page, refusal in (("/", "request body is larger than the limit of %d bytes" % LIMIT),
                          ("/csp.html", "Error: message is larger than the limit of %d bytes" % LIMIT)):
        server._call("DELETE", "/__reports")
        server.scenario(home_script="location.href = 'bridge://localhost%s?case=large_image';" % page)
        app = Orvane(binary=ORVANE_TEST_FRONTEND)
        try:
            r = server.wait_report("largeImage", timeout=120)
        finally:
            app.kill()
        check(r["largest"] == {"ok": {"width": 1024, "height": 1024}},
              "on %s a 1024 x 1024 image is made (%r)" % (page, r["largest"]))
        check(r["larger"] == {"err": refusal}, "on %s eight rows more are refused with the limit text (%r)"
              % (page, r["larger"]))
finally:
    server.stop()
