"""Downloads the web app starts are the engine's own: each one lands in the
user's download folder (the XDG user-dirs setting) under a safe name that no
file has yet, is shown in the window's download bar, and only ever appears
under its final name complete; Cancel in the bar (its keyboard mnemonic,
pressed with real X input) stops a running download and leaves no file.

The page's first download needs nothing, nor does one the user starts with a
real click; the next one the page starts on its own asks "<origin> wants to
download multiple files." once, and after Allow (Alt+A) the page's further
downloads go on without asking.

How the test sees the bar: with ORVANE_LOG=debug the bar writes
"download shown: <name> -> <path>" when it adds a row for a download, and
"download finished: <path>" / "download failed: <path>: <reason>" when the row
shows the outcome; the prompt writes "permission prompt shown: <origin> <text>."."""
import os
import re
import time
from harness import *

SLOW_BYTES = 400000

# The page asks the server for its next step and starts that download itself,
# from page script, as the web app would.
PAGE_SCRIPT = r"""
(function () {
  function report(value) { fetch('/report', {method: 'POST', body: JSON.stringify(value)}); }
  function start(step) {
    if (step === 'attachment') { location.href = '/attachment'; return; }
    var a = document.createElement('a');
    if (step === 'clicked') {
      // A link over the whole page that the user clicks.
      a.href = '/clicked-data'; a.download = 'clicked.txt'; a.textContent = 'Save';
      a.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:9';
      a.onclick = function () { setTimeout(function () { a.remove(); }, 0); };
      document.body.appendChild(a);
      return;
    }
    if (step === 'hidden') { a.href = '/plain-data'; a.download = '../.hidden\\name.txt'; }
    if (step === 'slow') { a.href = '/slow'; }
    if (step === 'cancel') { a.href = '/slow-cancel'; }
    document.body.appendChild(a);
    a.click();
  }
  var last = 'none';
  setInterval(function () {
    fetch('/step', {cache: 'no-store'}).then(function (r) { return r.text(); }).then(function (step) {
      step = step.trim();
      if (step !== last) { last = step; if (step !== 'none') start(step); }
    });
  }, 200);
  report({loaded: true});
})();
"""


def scenario(step):
    return dict(
        home_script=PAGE_SCRIPT,
        pages={
            "/step": step,
            "/attachment": {"body": "attachment body\n",
                            "headers": {"Content-Disposition": 'attachment; filename="report.txt"'}},
            "/plain-data": "plain data\n",
            "/clicked-data": "clicked data\n",
        },
        slow={
            "/slow": {"bytes": SLOW_BYTES, "seconds": 4,
                      "headers": {"Content-Disposition": 'attachment; filename="big.bin"'}},
            "/slow-cancel": {"bytes": SLOW_BYTES, "seconds": 30,
                             "headers": {"Content-Disposition": 'attachment; filename="never.bin"'}},
        })


home = os.environ["HOME"]
downloads = os.path.join(home, "Fetched")
config_home = os.environ.get("XDG_CONFIG_HOME", os.path.join(home, ".config"))
os.makedirs(config_home, exist_ok=True)
with open(os.path.join(config_home, "user-dirs.dirs"), "w") as f:
    f.write('XDG_DOWNLOAD_DIR="$HOME/Fetched"\n')
os.makedirs(downloads)
# A file of the same name is there already: it must stay as it is.
with open(os.path.join(downloads, "report.txt"), "w") as f:
    f.write("the user's own report")

server = WebAppServer()
server.scenario(**scenario("none"))
wm = start_window_manager()
app = Orvane(env={"ORVANE_LOG": "debug"})
try:
    wid = main_window()
    server.wait_report("loaded")

    def run(step):
        server.scenario(**scenario(step))

    def log_line(pattern, what, timeout=60):
        rx = re.compile(pattern, re.M)
        return wait_for(lambda: rx.search(app.output()), timeout, what)

    # 1. An attachment named like a file the user has: a numbered name.
    run("attachment")
    target = os.path.join(downloads, "report (1).txt")
    log_line(r"download shown: report \(1\)\.txt -> " + re.escape(target) + "$", "the bar row of report (1).txt")
    log_line(r"download finished: " + re.escape(target) + "$", "report (1).txt to finish")
    check(open(target).read() == "attachment body\n", "the attachment lands in the XDG download folder")
    check(open(os.path.join(downloads, "report.txt")).read() == "the user's own report",
          "the file of the same name is not overwritten")

    # 2. A download the user starts with a real click: no prompt.
    run("clicked")
    time.sleep(1)
    xdotool("windowactivate", "--sync", wid)
    xdotool("mousemove", "--window", wid, "300", "300")
    xdotool("click", "1")
    clicked = os.path.join(downloads, "clicked.txt")
    log_line(r"download finished: " + re.escape(clicked) + "$", "clicked.txt to finish")
    check(open(clicked).read() == "clicked data\n", "the download the user clicked is saved")
    check("permission prompt shown" not in app.output(), "a download the user starts does not ask")

    # 3. A page-chosen name with separators and a leading dot: one plain name.
    # The page starts it on its own: the prompt asks, Allow lets it go on.
    before = len(re.findall(r"download shown: ", app.output()))
    run("hidden")
    log_line(re.escape("permission prompt shown: https://%s wants to download multiple files." % HOST) + "$",
             "the prompt about multiple downloads")
    check(len(re.findall(r"download shown: ", app.output())) == before, "the download waits for the answer")
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+a")
    shown = wait_for(lambda: (lambda rows: rows[before:] or None)(
        re.findall(r"download shown: .* -> (.*)$", app.output(), re.M)), 60, "the bar row of the page-named file")
    path = shown[0]
    name = os.path.basename(path)
    check(os.path.dirname(path) == downloads and "/" not in name and "\\" not in name and not name.startswith("."),
          "a page-suggested '../.hidden\\\\name.txt' becomes one plain visible name (%r)" % name)
    log_line(r"download finished: " + re.escape(path) + "$", "the page-named file to finish")
    check(open(path).read() == "plain data\n", "its content is complete")

    # 4. A slow download: the engine reserves the final name with an empty file
    # and writes the data to "<name>.wkdownload", renamed over it when complete.
    # Under the final name there is never a part of the data.
    run("slow")
    big = os.path.join(downloads, "big.bin")
    log_line(r"download shown: big\.bin -> " + re.escape(big) + "$", "the bar row of big.bin")
    sizes = set()
    part_sizes = set()
    end = time.monotonic() + 60
    while time.monotonic() < end and "download finished: " + big not in app.output():
        for path, seen in ((big, sizes), (big + ".wkdownload", part_sizes)):
            try:
                seen.add(os.path.getsize(path))
            except OSError:
                pass
        time.sleep(0.05)
    log_line(r"download finished: " + re.escape(big) + "$", "big.bin to finish")
    check(sizes <= {0, SLOW_BYTES}, "big.bin never holds part of the data (sizes seen: %s)" % sorted(sizes))
    check(any(0 < n < SLOW_BYTES for n in part_sizes),
          "the data arrives in big.bin.wkdownload meanwhile (sizes seen: %s)" % sorted(part_sizes)[:5])
    check(os.path.getsize(big) == SLOW_BYTES and not os.path.exists(big + ".wkdownload"), "big.bin is complete")

    # 5. Cancel in the bar (Alt+C, real key presses): the download stops, no file stays.
    run("cancel")
    never = os.path.join(downloads, "never.bin")
    log_line(r"download shown: never\.bin -> " + re.escape(never) + "$", "the bar row of never.bin")
    time.sleep(1)
    xdotool("windowactivate", "--sync", wid)
    xdotool("key", "alt+c")
    log_line(r"download failed: " + re.escape(never) + ": cancelled$", "the cancelled row", timeout=20)
    time.sleep(1)
    leftovers = [n for n in os.listdir(downloads) if n.startswith("never")]
    check(not leftovers, "a cancelled download leaves no file (%s)" % leftovers)
    check(app.output().count("permission prompt shown") == 1, "the answer Allow is not asked again")
    check(sorted(os.listdir(downloads)) == sorted(["report.txt", "report (1).txt", "clicked.txt", name, "big.bin"]),
          "the folder holds exactly the finished downloads and the user's file (%s)" % sorted(os.listdir(downloads)))

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    wm.terminate()
