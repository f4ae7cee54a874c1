"""The web process that renders the window's page is killed: the page comes back by
itself once; killed again soon after, the window shows the crash page, whose "Reload"
button (the focused control, pressed with the keyboard) loads the page again."""
import signal

from harness import *

REPORT = r"""
fetch('/report', {method: 'POST', body: JSON.stringify({home: true, history: history.length})});
"""


def process_tree():
    """pid -> (parent pid, command name) of every process visible here."""
    tree = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        tree[int(entry)] = (parent, name)
    return tree


def web_processes(pid):
    """The web processes below `pid` (the sandbox starts them under bwrap, so they
    are grandchildren or further down)."""
    tree = process_tree()
    children = {}
    for child, (parent, _) in tree.items():
        children.setdefault(parent, []).append(child)
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            if tree[child][1].startswith("WebKitWebProces"):  # the kernel keeps 15 bytes of the name
                found.append(child)
            todo.append(child)
    return found


def kill_web_processes(app):
    pids = wait_for(lambda: web_processes(app.proc.pid), 30, "a web process of the program")
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return pids


def home_loads(server):
    return len([r for r in server.requests() if r["path"] == "/home"])


def home_reports(server):
    return [r for r in server.reports() if isinstance(r, dict) and r.get("home")]


server = WebAppServer()
server.scenario(home_script=REPORT)
app = Orvane(env={"ORVANE_LOG": "debug"})
try:
    wid = main_window()
    wait_for(lambda: len(home_reports(server)) == 1, 60, "the web app's page")
    first_history = home_reports(server)[0]["history"]

    # Killed once: the page is loaded again in a new web process.
    killed = kill_web_processes(app)
    print("killed web processes %s" % killed, flush=True)
    # The reload may be served from the engine's cache: the page reports again.
    wait_for(lambda: len(home_reports(server)) == 2, 60, "the page running again after its web process was killed")
    check("the web process ended; reloading the page" in app.output(),
          "the program says that it reloads the page")
    check(home_reports(server)[1]["history"] == first_history,
          "the reload added no history entry (history.length %s)" % home_reports(server)[1]["history"])
    check(app.running(), "the program keeps running")

    # Killed again at once: the crash page, not a third load.
    killed = kill_web_processes(app)
    print("killed web processes %s" % killed, flush=True)
    wait_for(lambda: "the crash page is shown" in app.output(), 60, "the crash page")
    loads = home_loads(server)
    time.sleep(2)
    check(len(home_reports(server)) == 2 and home_loads(server) == loads,
          "a second end soon after the reload shows the crash page and loads nothing")
    check(app.running(), "the program keeps running with the crash page")

    # The crash page's "Reload" button has the focus: Return presses it.
    xdotool("windowfocus", "--sync", wid)
    xdotool("key", "Return")
    wait_for(lambda: len(home_reports(server)) == 3, 60, "the page loaded by the crash page's Reload button")
    check(home_loads(server) == loads + 1, "pressing Reload on the crash page loads the web app's page again")

    close_window(wid)
    check(app.wait() == 0, "closing the window ends with status 0")
finally:
    if sys.exc_info()[0] is not None:
        print("program output:\n" + app.output()[-4000:], flush=True)
    app.kill()
    server.stop()
