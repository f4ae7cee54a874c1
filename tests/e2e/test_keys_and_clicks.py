"""Keys, wheel and clicks in the real window, with real X input (xdotool) under
openbox. The page sees F5, Ctrl+R, Ctrl+P and Ctrl+F first: when it cancels
them its document stays and no print dialog or find bar appears; when it does
not, F5 and Ctrl+R reload, Ctrl+P opens the print dialog and Ctrl+F the find
bar, which finds a word (its count in the program's debug output, the match as
the page's selection), and Escape gives the keyboard back to the page.
Ctrl+wheel reaches the page as a wheel event with ctrlKey and zooms nothing.
Ctrl+click, Shift+click and a middle click on a plain link are new-window
requests: the page stays where it is and nothing opens, inside or outside;
a plain click on the same link still follows it."""
import os
import stat
import tempfile

from harness import *

WORD = "zanzibar"

# Each load reports itself with an id of its own; every keydown, wheel event,
# click and selection change is reported too. The page cancels the browser
# shortcuts until it sees the key "u", and again after "c".
HOME = r"""
(function () {
  if (location.pathname !== '/home') return;
  const loadId = Math.random().toString(36).slice(2);
  const report = (data) => fetch('/report', {method: 'POST', body: JSON.stringify(Object.assign({loadId}, data))});
  const view = () => ({dpr: window.devicePixelRatio, scale: window.visualViewport ? window.visualViewport.scale : null,
                       width: window.innerWidth, height: window.innerHeight});
  let cancel = true;
  const shortcuts = ['F5', 'ctrl+r', 'ctrl+p', 'ctrl+f'];
  window.addEventListener('keydown', (e) => {
    if (e.key === 'Control' || e.key === 'Shift') return;
    const name = (e.ctrlKey ? 'ctrl+' : '') + e.key.toLowerCase().replace(/^f5$/, 'F5');
    const cancelled = cancel && shortcuts.includes(name);
    if (cancelled) e.preventDefault();
    report({key: name, cancelled});
    if (e.key === 'u') cancel = false;
    if (e.key === 'c') cancel = true;
  }, true);
  window.addEventListener('wheel', (e) => report(Object.assign({wheel: true, ctrlKey: e.ctrlKey}, view())),
                          {passive: true});
  for (const type of ['click', 'auxclick']) {
    document.addEventListener(type, (e) => {
      if (e.target.id === 'plain') report({click: type, button: e.button, ctrlKey: e.ctrlKey, shiftKey: e.shiftKey});
    }, true);
  }
  let lastSelection = '';
  document.addEventListener('selectionchange', () => {
    const text = String(window.getSelection());
    if (text !== lastSelection) { lastSelection = text; report({selection: text}); }
  });
  function build() {
    const text = document.createElement('p');
    text.textContent = 'One __WORD__ here, a second __WORD__ there, and a third __WORD__.';
    document.body.appendChild(text);
    const a = document.createElement('a');
    a.id = 'plain';
    a.href = '/target';
    a.textContent = 'a plain link';
    a.style.cssText = 'position:fixed;left:10%;top:35%;width:80%;height:30%;display:block;background:#335;z-index:5';
    document.body.appendChild(a);
    report(Object.assign({loaded: true}, view()));
  }
  if (document.body) build(); else window.addEventListener('DOMContentLoaded', build);
})();
""".replace("__WORD__", WORD)

TARGET = "<!doctype html><title>Target</title><p>target</p>"

work = tempfile.mkdtemp(prefix="orvane-keys-")
calls_dir = os.path.join(work, "calls")
bin_dir = os.path.join(work, "bin")
os.makedirs(calls_dir)
os.makedirs(bin_dir)
# A recording xdg-open: whatever would open outside leaves a file here.
opener = os.path.join(bin_dir, "xdg-open")
with open(opener, "w") as f:
    f.write("#!/bin/sh\nprintf '%%s\\n' \"$@\" > %s/$$.call\n" % calls_dir)
os.chmod(opener, stat.S_IRWXU)

wm = start_window_manager()
server = WebAppServer()
server.scenario(home_script=HOME, pages={"/target": TARGET})
app = Orvane(env={"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""), "ORVANE_LOG": "debug"})


def reports_with(key, after=None):
    return [r for r in server.reports() if isinstance(r, dict) and key in r
            and (after is None or r["received_at"] > after)]


def loads():
    return reports_with("loaded")


def wait_key(name, after):
    """The page's report of the keydown `name` after the time `after`."""
    return wait_for(lambda: [r for r in reports_with("key", after) if r["key"] == name],
                    20, "the page's keydown %s" % name)[0]


def now():
    return time.monotonic()


def our_windows():
    return set(xdotool("search", "--onlyvisible", "--pid", str(app.proc.pid)))


def target_requests():
    return [r for r in server.requests() if r["path"].split("?")[0] == "/target"]


def press(*keys):
    for k in keys:
        xdotool("key", k)
        time.sleep(0.15)


try:
    first = wait_for(lambda: loads(), 60, "the page to load")[0]
    wid = main_window()
    xdotool("windowactivate", "--sync", wid)
    xdotool("windowfocus", "--sync", wid)
    width, height = window_geometry(wid)
    cx, cy = width // 2, height // 2
    # The page has the keyboard: a plain key reaches it.
    t = now()
    press("a")
    wait_key("a", t)
    windows_before = our_windows()
    check(wid in windows_before, "the main window is found by the program's pid (%s)" % windows_before)

    # 1. The page cancels the shortcuts: its document stays, no dialog, no find bar.
    t = now()
    press("F5", "ctrl+r", "ctrl+p", "ctrl+f")
    for name in ("F5", "ctrl+r", "ctrl+p", "ctrl+f"):
        r = wait_key(name, t)
        check(r["cancelled"] is True and r["loadId"] == first["loadId"],
              "the page sees %s first and cancels it (%r)" % (name, r))
    press("x")
    r = wait_key("x", t)
    check(r["loadId"] == first["loadId"], "after a cancelled Ctrl+F the keyboard is still the page's (x reached it)")
    time.sleep(2)
    check(len(loads()) == 1, "cancelled F5 and Ctrl+R reload nothing: the first document is still there (%d loads)"
          % len(loads()))
    check(our_windows() == windows_before, "a cancelled Ctrl+P opens no print dialog (windows %s)" % our_windows())

    # 2. Not cancelled: F5 and Ctrl+R reload.
    for key in ("F5", "ctrl+r"):
        before = loads()
        t = now()
        press("u")
        wait_key("u", t)
        press(key)
        fresh = wait_for(lambda: loads()[len(before):], 30, "a reload by %s" % key)[0]
        check(fresh["loadId"] != before[-1]["loadId"], "an uncancelled %s reloads the page (new document %s)"
              % (key, fresh["loadId"]))
        time.sleep(0.5)

    # 3. Not cancelled: Ctrl+P opens the print dialog; Escape closes it.
    t = now()
    press("u")
    wait_key("u", t)
    press("ctrl+p")
    dialogs = wait_for(lambda: our_windows() - windows_before, 30, "the print dialog")
    names = [" ".join(xdotool("getwindowname", d)) for d in dialogs]
    check(len(dialogs) == 1, "an uncancelled Ctrl+P opens one new window, the print dialog (%s)" % names)
    dialog = next(iter(dialogs))
    xdotool("windowactivate", "--sync", dialog)
    xdotool("key", "Escape")
    wait_for(lambda: our_windows() == windows_before, 30, "the print dialog to close")
    xdotool("windowactivate", "--sync", wid)
    xdotool("windowfocus", "--sync", wid)
    # The view has the keyboard again once the dialog is gone.
    t = now()
    press("b")
    wait_key("b", t)

    # 4. Ctrl+F opens the find bar; typing goes to it and finds the word.
    current = loads()[-1]["loadId"]
    t = now()
    press("ctrl+f")
    wait_key("ctrl+f", t)
    time.sleep(0.5)
    xdotool("type", "--delay", "60", WORD)
    found = wait_for(lambda: ('find in page "%s": 3 matches' % WORD) in app.output(), 20,
                     "the find bar's count of %s" % WORD)
    check(found, 'the find bar counts "3 matches" of the word (debug output)')
    typed = [r for r in reports_with("key", t) if len(r["key"]) == 1]
    check(typed == [], "the typed word went to the find bar, not to the page (%r)" % typed)
    press("Return")
    selection = wait_for(lambda: [r for r in reports_with("selection", t) if r["selection"].lower() == WORD],
                         20, "the found word as the page's selection")
    check(bool(selection), "Enter moves to a match, which the page sees as its selection")
    # Escape closes the bar and gives the keyboard back to the page.
    press("Escape")
    time.sleep(0.5)
    t = now()
    press("y")
    r = wait_key("y", t)
    check(r["loadId"] == current, "after Escape the page has the keyboard again (y reached it)")

    # 5. Ctrl+wheel reaches the page with ctrlKey and zooms nothing.
    base = reports_with("loaded")[-1]
    t = now()
    xdotool("mousemove", "--window", wid, str(cx), str(cy))
    time.sleep(0.3)
    xdotool("keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
    wheel = wait_for(lambda: [r for r in reports_with("wheel", t) if r["ctrlKey"]], 20,
                     "a wheel event with ctrlKey")[0]
    check(wheel["ctrlKey"] is True, "Ctrl+wheel reaches the page as a wheel event with ctrlKey")
    time.sleep(1)
    t2 = now()
    xdotool("click", "5")
    after = wait_for(lambda: reports_with("wheel", t2), 20, "a plain wheel event")[0]
    for field in ("dpr", "scale", "width", "height"):
        check(wheel[field] == base[field] and after[field] == base[field],
              "Ctrl+wheel zooms nothing: %s stays %r (during %r, after %r)"
              % (field, base[field], wheel[field], after[field]))

    # 6. Ctrl+click, Shift+click, middle click on a plain link: new-window
    #    requests; nothing opens and the page stays.
    current = loads()[-1]["loadId"]
    count = len(loads())
    target = f"https://{HOST}/target"
    cases = [
        ("Ctrl+click", ["keydown", "ctrl", "click", "1", "keyup", "ctrl"], "click", 0),
        ("Shift+click", ["keydown", "shift", "click", "1", "keyup", "shift"], "click", 0),
        ("middle click", ["click", "2"], "auxclick", 1),
    ]
    for n, (name, chord, event, button) in enumerate(cases, start=1):
        t = now()
        xdotool("mousemove", "--window", wid, str(cx), str(cy))
        time.sleep(0.2)
        xdotool(*chord)
        seen = wait_for(lambda: [r for r in reports_with("click", t) if r["click"] == event and r["button"] == button],
                        20, "the page to see the %s on the link" % name)[0]
        wait_for(lambda: app.output().count("new-window request opens nothing: " + target) >= n, 20,
                 "the %s to reach the new-window policy" % name)
        time.sleep(1.5)
        check(target_requests() == [] and len(loads()) == count,
              "a %s on a plain link is a new-window request: the page stays (%r)" % (name, seen))
    check(os.listdir(calls_dir) == [], "nothing was opened outside (%s)" % os.listdir(calls_dir))
    check(our_windows() == windows_before, "no window was opened inside (%s)" % our_windows())
    t = now()
    press("z")
    check(wait_key("z", t)["loadId"] == current, "the same document still runs after the clicks")

    # A plain click on the same link follows it: the link itself works.
    xdotool("mousemove", "--window", wid, str(cx), str(cy))
    time.sleep(0.2)
    xdotool("click", "1")
    followed = wait_for(target_requests, 30, "the plain click to load /target")
    check(len(followed) == 1, "a plain click on the same link loads it in place")
    check(os.listdir(calls_dir) == [], "the plain click opened nothing outside either")

    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
except SystemExit:
    print("program output:\n" + app.output()[-4000:], flush=True)
    raise
finally:
    app.kill()
    server.stop()
    wm.terminate()
    shutil.rmtree(work, ignore_errors=True)
