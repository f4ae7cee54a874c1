"""Links that the web app opens in a new browsing context go to the user's own
programs: the link script sends `_blank` http(s), mailto and tel links to
plugin:shell|open, which hands the address to xdg-open as one argument; other
links, links in frames and clicks the page stops are left alone, and the web view
stays where it was."""
import os
import stat
import tempfile

from harness import *

# Clicks (element.click()) on links the script builds, and records at the
# document, after the body's listener has run, whether each click was cancelled;
# the document listener then cancels every click itself so the page stays put.
HOME = r"""
(async function () {
  if (location.pathname !== '/home') return;
  // The link script attaches when the document has been parsed.
  if (document.readyState !== 'complete') await new Promise((resolve) => window.addEventListener('load', resolve));
  const report = (data) => fetch('/report', {method: 'POST', body: JSON.stringify(data)});
  const seen = {};
  document.addEventListener('click', (e) => {
    const a = e.target.closest ? e.target.closest('[data-case]') : null;
    if (!a) return;
    seen[a.dataset.case] = e.defaultPrevented;
    e.preventDefault();
  });
  function link(name, href, target, inner) {
    const a = document.createElement('a');
    a.dataset.case = name;
    a.href = href;
    if (target !== null) a.target = target;
    a.textContent = name;
    if (inner) a.appendChild(inner);
    document.body.appendChild(a);
    return a;
  }
  link('https', 'https://example.org/https-blank', '_blank').click();
  const span = document.createElement('span');
  span.textContent = 'inner';
  link('inside', 'https://example.org/inside', '_blank', span);
  span.click();
  const innerLink = document.createElement('a');
  innerLink.href = 'https://example.org/innermost';
  innerLink.target = '_blank';
  innerLink.dataset.case = 'nested';
  const innerSpan = document.createElement('span');
  innerSpan.textContent = 'nested';
  innerLink.appendChild(innerSpan);
  link('outer', 'https://example.org/outer', '_blank', innerLink);
  innerSpan.click();
  link('mailto', 'mailto:hello@orvane.test', '_blank').click();
  link('tel', 'tel:0034900000000', '_blank').click();
  // Intercepted, but the default pattern wants a word character after "tel:".
  link('telplus', 'tel:+34900000000', '_blank').click();
  link('notarget', 'https://example.org/no-target', null).click();
  link('self', 'https://example.org/self', '_self').click();
  link('other', 'https://example.org/other', 'other').click();
  link('javascript', 'javascript:void(0)', '_blank').click();
  link('ftp', 'ftp://example.org/file', '_blank').click();
  link('relative', '/relative-blank', '_blank').click();

  // A page handler that stops the click before it reaches the body.
  const stopper = document.createElement('div');
  stopper.addEventListener('click', (e) => { e.stopPropagation(); e.preventDefault(); });
  document.body.appendChild(stopper);
  const stopped = document.createElement('a');
  stopped.href = 'https://example.org/stopped';
  stopped.target = '_blank';
  stopped.textContent = 'stopped';
  stopper.appendChild(stopped);
  stopped.click();

  // A link inside a frame: the script runs only in the top-level document.
  const frame = document.createElement('iframe');
  frame.srcdoc = '<a href="https://example.org/in-frame" target="_blank">in frame</a>';
  await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
  let frameCancelled = null;
  frame.contentDocument.addEventListener('click', (e) => { frameCancelled = e.defaultPrevented; e.preventDefault(); });
  frame.contentDocument.querySelector('a').click();

  // open with a named program, called directly.
  let withFirefox;
  try {
    withFirefox = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open',
                                                               {path: 'https://x.y --some-switch', with: 'firefox'})};
  } catch (e) { withFirefox = {err: String(e)}; }
  let badProgram;
  try {
    badProgram = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open',
                                                              {path: 'https://example.org/', with: 'sh'})};
  } catch (e) { badProgram = {err: String(e)}; }
  let upperScheme;
  try {
    upperScheme = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:shell|open', {path: 'FTP://example.org/'})};
  } catch (e) { upperScheme = {err: String(e)}; }

  // A link that covers the whole view, for a real click through the window.
  const big = document.createElement('a');
  big.href = 'https://example.org/real-click';
  big.target = '_blank';
  big.textContent = 'real click';
  big.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10;display:block';
  const realClick = new Promise((resolve) => {
    document.addEventListener('click', (e) => { if (e.target === big) resolve(e.defaultPrevented); });
  });
  document.body.appendChild(big);
  await report({scripted: true, seen, frameCancelled, withFirefox, badProgram, upperScheme, href: location.href});
  const realCancelled = await realClick;

  // A page that replaces its body after load is no longer intercepted.
  const body = document.createElement('body');
  document.documentElement.replaceChild(body, document.body);
  const later = document.createElement('a');
  later.href = 'https://example.org/after-body-replaced';
  later.target = '_blank';
  body.appendChild(later);
  let laterCancelled = null;
  document.addEventListener('click', (e) => { if (e.target === later) { laterCancelled = e.defaultPrevented; e.preventDefault(); } });
  later.click();
  await report({done: true, realCancelled, laterCancelled, href: location.href});
})();
"""

work = tempfile.mkdtemp(prefix="orvane-links-")
calls_dir = os.path.join(work, "calls")
bin_dir = os.path.join(work, "bin")
os.makedirs(calls_dir)
os.makedirs(bin_dir)
# Each recording program writes its name and arguments, NUL-separated, to a file of its own.
for name in ("xdg-open", "firefox"):
    path = os.path.join(bin_dir, name)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nout=%s/$$\nprintf '%%s\\0' %s \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out.call\"\n"
                % (calls_dir, name))
    os.chmod(path, stat.S_IRWXU)


def calls():
    result = []
    for entry in sorted(os.listdir(calls_dir)):
        if entry.endswith(".call"):
            with open(os.path.join(calls_dir, entry), "rb") as f:
                result.append(tuple(x.decode() for x in f.read().split(b"\0")[:-1]))
    return sorted(result)


def wait_calls(expected):
    end = time.monotonic() + 30
    while len(calls()) < len(expected):
        if time.monotonic() > end:
            fail("timed out waiting for the opened programs; opened %s; files %s; program output:\n%s"
                 % (calls(), os.listdir(calls_dir), Orvane.last.output()[-3000:]))
        time.sleep(0.1)


server = WebAppServer()
server.scenario(home_script=HOME)
app = Orvane(env={"PATH": bin_dir + os.pathsep + os.environ.get("PATH", "")})
try:
    home = f"https://{HOST}/home"
    scripted = server.wait_report("scripted")
    seen = scripted["seen"]
    print("scripted report:", scripted, flush=True)
    for case in ("https", "inside", "nested", "mailto", "tel", "telplus", "relative"):
        check(seen.get(case) is True, f"the {case} _blank link is intercepted (click cancelled)")
    for case in ("notarget", "self", "other", "javascript", "ftp"):
        check(seen.get(case) is False, f"the {case} link is not intercepted")
    check(scripted["frameCancelled"] is False, "a _blank link inside a frame is not intercepted")
    check(scripted["withFirefox"] == {"ok": None}, "open with firefox succeeds (%s)" % scripted["withFirefox"])
    check(scripted["badProgram"].get("err", "").startswith("invalid args `with` for command `open`: "),
          "a program outside the list is refused by decoding (%s)" % scripted["badProgram"])
    check(scripted["upperScheme"].get("err") == "Scoped command argument at position 0 was found, but failed "
          "regex validation ^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+",
          "an address outside the pattern is refused with the validation text (%s)" % scripted["upperScheme"])
    check(scripted["href"] == home, "the web view stayed on /home")

    expected = sorted([
        ("xdg-open", "https://example.org/https-blank"),
        ("xdg-open", "https://example.org/inside"),
        ("xdg-open", "https://example.org/innermost"),
        ("xdg-open", "mailto:hello@orvane.test"),
        ("xdg-open", "tel:0034900000000"),
        ("xdg-open", f"https://{HOST}/relative-blank"),  # the resolved address is what counts
        ("firefox", "https://x.y --some-switch"),
    ])
    wait_calls(expected)
    check(calls() == expected, "each intercepted address was opened once, as one argument: %s" % calls())

    # A real click through the window on the link that covers the view.
    wid = main_window()
    xdotool("mousemove", "--window", str(wid), "100", "100", "click", "1")
    done = server.wait_report("done")
    check(done["realCancelled"] is True, "a real click on a _blank link is intercepted")
    expected = sorted(expected + [("xdg-open", "https://example.org/real-click")])
    wait_calls(expected)
    check(done["laterCancelled"] is False, "after the page replaced its body, links are no longer intercepted")
    check(done["href"] == home, "the web view still shows /home")
    time.sleep(1)  # let any stray opener finish before the last count
    check(calls() == expected, "nothing else was opened: %s" % calls())
    close_window(wid)
    check(app.wait() == 0, "the program ends with status 0")
finally:
    app.kill()
    server.stop()
    shutil.rmtree(work, ignore_errors=True)
