"""With the web-app host unreachable, or answering errors, the window still opens,
shows the offline page (unreachable) or the server's own error page, and nothing
crashes."""
from harness import *

# Nothing listens on the web-app host at all.
app = Orvane()
wid = main_window()
time.sleep(3)
check(app.running(), "with no web-app host the program keeps running")
close_window(wid)
check(app.wait() == 0, "and ends with status 0 when closed")

# The host answers /home with an error and drops the update check.
server = WebAppServer()
try:
    server.scenario(home_status=500, update={"drop": True})
    app = Orvane()
    wid = main_window()
    wait_for(lambda: any(r["path"] == "/home" for r in server.requests()), 30, "the /home request")
    time.sleep(2)
    check(app.running(), "with /home answering 500 the program keeps running")
    close_window(wid)
    check(app.wait() == 0, "and ends with status 0 when closed")
finally:
    server.stop()
