"""Both transports judge a command by the origin of the document that sends it,
as the engine knows that origin: a document with an opaque origin is refused,
and one that inherits its origin gets what that origin gets. One table of frame
kinds, each sending the same two commands over the `ipc` scheme and over the
message channel, with the key in hand (the key-telling test build), so only the
origin check stands between the document and the command:

- `plugin:shell|open`, granted to the web app and to the own origin (called with
  an address outside the opener's pattern, so it passes the check and opens
  nothing);
- `plugin:app|version`, granted to the own origin only.

The rows "sandboxed frame at the web app's address" and "CSP-sandboxed frame at
the web app's address" are the attack: a document whose address is allowed but
whose origin is opaque must be refused on both transports, also when it first
rewrites its `origin` and `document.URL` to the web app's.

The frames are built by their parent page: the web app's page (`/kinds`), then a
page of the application's own origin, then a web-app page that is itself
sandboxed by its `Content-Security-Policy`.

The message channel exists in top documents only: a sub-frame has no
`window.ipc` (no bridge script runs there, and a frame without a channel cannot
flood it), so over the channel every sub-frame row reads "no channel", and the
top rows (the CSP-sandboxed top page among them, whose origin is opaque) carry
the comparison. A sub-frame is never let through on the channel where the
scheme refuses it."""
import urllib.parse

from harness import *

KEYHOLDER = os.path.join(BINARY_DIR, "tests", "orvane_test_keyholder")
WEB_APP = f"https://{HOST}"
OTHER = "https://elsewhere.test"
SHELL = "plugin:shell|open"
VERSION = "plugin:app|version"

# Run in each document: both commands on both transports, then a report and a
# "done" message to the parent page (to itself in a top document).
PROBE = r"""
(function () {
  const KEY = %(key)s, KIND = %(kind)s, REPORT = %(report)s;
  const CALLS = [['shell', 'plugin:shell|open', {path: 'ftp://frame-kinds.invalid/'}],
                 ['version', 'plugin:app|version', {}]];
  const internals = window.__BRIDGE_INTERNALS__;
  let register;
  if (internals && typeof internals.transformCallback === 'function') {
    register = (fn) => internals.transformCallback(fn, true);
  } else {
    // A frame has no bridge scripts: it catches its replies itself.
    const waiting = new Map();
    let next = 1;
    window.__BRIDGE_INTERNALS__ = {runCallback(id, value) { const fn = waiting.get(id); if (fn) fn(value); }};
    register = (fn) => { const id = next++; waiting.set(id, fn); return id; };
  }
  function scheme(cmd, args) {
    return fetch('ipc://localhost/' + encodeURIComponent(cmd), {method: 'POST', body: JSON.stringify(args),
      headers: {'Content-Type': 'application/json', 'Bridge-Callback': '1', 'Bridge-Error': '2',
                'Bridge-Invoke-Key': KEY}})
      .then(async (r) => ({status: r.status, response: r.headers.get('Bridge-Response'), body: await r.text()}),
            (e) => ({failed: String(e)}));
  }
  function channel(cmd, args) {
    return new Promise((resolve) => {
      if (!window.ipc || typeof window.ipc.postMessage !== 'function') return resolve({failed: 'no window.ipc'});
      const timer = setTimeout(() => resolve({failed: 'no reply'}), 8000);
      const ok = register((value) => { clearTimeout(timer); resolve({ok: value}); });
      const error = register((value) => { clearTimeout(timer); resolve({err: value}); });
      try {
        window.ipc.postMessage(JSON.stringify({cmd, callback: ok, error, payload: args, options: {},
                                               __BRIDGE_INVOKE_KEY__: KEY}));
      } catch (e) {
        clearTimeout(timer);
        resolve({failed: String(e)});
      }
    });
  }
  (async () => {
    const result = {kind: KIND, origin: String(self.origin), url: location.href, scheme: {}, channel: {}};
    for (const [name, cmd, args] of CALLS) {
      result.scheme[name] = await scheme(cmd, args);
      result.channel[name] = await channel(cmd, args);
    }
    await fetch(REPORT, {method: 'POST', body: JSON.stringify({frameKind: result})});
    parent.postMessage({frameKindDone: KIND}, '*');
  })();
})();
"""

# Builds the frames of `kinds` (row -> how) in the page that runs it, probes
# the page itself as its `top` row, and goes to `next` once every document is done.
FRAMES = r"""
(function () {
  const probes = %(probes)s, kinds = %(kinds)s, next = %(next)s;
  let left = Object.keys(probes).length;
  addEventListener('message', (e) => {
    if (e.data && e.data.frameKindDone && --left === 0 && next) setTimeout(() => { location.href = next; }, 200);
  });
  function tagged(source) { return '<!doctype html><meta charset="utf-8"><script>' + source + '<\/script>'; }
  function frame(how, set) {
    const f = document.createElement('iframe');
    if (how.sandbox !== undefined) f.setAttribute('sandbox', how.sandbox);
    set(f);
    document.body.appendChild(f);
    return f;
  }
  for (const [kind, how] of Object.entries(kinds)) {
    const source = probes[kind];
    if (how.src) frame(how, (f) => { f.src = how.src; });
    else if (how.srcdoc) frame(how, (f) => { f.srcdoc = tagged(source); });
    else if (how.data) frame(how, (f) => { f.src = 'data:text/html,' + encodeURIComponent(tagged(source)); });
    else if (how.blob) frame(how, (f) => { f.src = URL.createObjectURL(new Blob([tagged(source)], {type: 'text/html'})); });
    else if (how.blank) {
      // The frame's first document, about:blank, written into by its parent.
      const d = frame(how, () => {}).contentDocument;
      const s = d.createElement('script');
      s.textContent = source;
      (d.body || d.documentElement).appendChild(s);
    }
  }
  const s = document.createElement('script');
  s.textContent = probes[%(top)s];
  document.body.appendChild(s);
})();
"""

# A hostile document: claims the web app's origin and address before it sends.
REWRITE = r"""
Object.defineProperty(self, 'origin', {value: %(web_app)s});
Object.defineProperty(document, 'URL', {value: %(web_app)s + '/home'});
Object.defineProperty(document, 'documentURI', {value: %(web_app)s + '/home'});
""" % {"web_app": json.dumps(WEB_APP)}

# /home waits until the test has put the pages in place, then goes to /kinds.
POLL = r"""
(function () {
  if (location.pathname !== '/home') return;
  fetch('/ready').then((r) => {
    if (r.ok) location.href = '/kinds';
    else setTimeout(() => location.reload(), 300);
  });
})();
"""

ALLOWED, REFUSED, NO_CHANNEL = "allowed", "refused", "no channel"
TOP = "top"

# Row -> how its parent page makes it, and its verdicts for
# (plugin:shell|open, plugin:app|version), the same on both transports where
# the document has both (sub-frames have no message channel).
WEB_APP_PAGE = {
    "top: the web app": (TOP, (ALLOWED, REFUSED)),
    "cross-origin frame": ({"src": OTHER + "/probe/cross"}, (REFUSED, REFUSED)),
    "sandboxed frame at the web app's address": ({"src": "/probe/sandboxed", "sandbox": "allow-scripts"},
                                                 (REFUSED, REFUSED)),
    "sandboxed frame at the web app's address, claiming its origin": (
        {"src": "/probe/sandboxed-rewrites", "sandbox": "allow-scripts", "rewrite": True}, (REFUSED, REFUSED)),
    "CSP-sandboxed frame at the web app's address": ({"src": "/probe/csp-sandboxed"}, (REFUSED, REFUSED)),
    "about:blank frame of the web app": ({"blank": True}, (ALLOWED, REFUSED)),
    "srcdoc frame of the web app": ({"srcdoc": True}, (ALLOWED, REFUSED)),
    "sandboxed srcdoc frame of the web app": ({"srcdoc": True, "sandbox": "allow-scripts"}, (REFUSED, REFUSED)),
    "data: frame in the web app": ({"data": True}, (REFUSED, REFUSED)),
    "blob: frame of the web app": ({"blob": True}, (ALLOWED, REFUSED)),
}
OWN_PAGE = {
    "top: the own origin": (TOP, (ALLOWED, ALLOWED)),
    "web app frame in the own origin": ({"src": WEB_APP + "/probe/in-own"}, (ALLOWED, REFUSED)),
    "about:blank frame of the own origin": ({"blank": True}, (ALLOWED, ALLOWED)),
    "srcdoc frame of the own origin": ({"srcdoc": True}, (ALLOWED, ALLOWED)),
    "sandboxed srcdoc frame of the own origin": ({"srcdoc": True, "sandbox": "allow-scripts"}, (REFUSED, REFUSED)),
    "data: frame in the own origin": ({"data": True}, (REFUSED, REFUSED)),
    "blob: frame of the own origin": ({"blob": True}, (ALLOWED, ALLOWED)),
}
CSP_TOP_PAGE = {"top: a CSP-sandboxed web app page": (TOP, (REFUSED, REFUSED))}
ALL_ROWS = {**WEB_APP_PAGE, **OWN_PAGE, **CSP_TOP_PAGE}
CSP_SANDBOX = {"Content-Security-Policy": "sandbox allow-scripts"}


def probe(key, kind):
    return PROBE % {"key": key, "kind": json.dumps(kind), "report": json.dumps(WEB_APP + "/report")}


def frames_script(key, rows, next_url):
    top = next(kind for kind, (how, _) in rows.items() if how == TOP)
    return FRAMES % {"probes": json.dumps({kind: probe(key, kind) for kind in rows}),
                     "kinds": json.dumps({kind: how for kind, (how, _) in rows.items() if how != TOP}),
                     "next": json.dumps(next_url), "top": json.dumps(top)}


def page(body_script, headers=None):
    # "</" only ever stands inside the script's strings, where "<\/" reads the same.
    body = '<!doctype html><html><head><meta charset="utf-8"></head><body><script>%s</script></body></html>' % (
        body_script.replace("</", "<\\/"))
    return {"body": body, "headers": headers} if headers else body


def pages(key):
    """Every page of the test, with the key written in."""
    served = {"/ready": "ok"}
    for kind, (how, _) in {**WEB_APP_PAGE, **OWN_PAGE}.items():
        if how != TOP and "src" in how:
            path = urllib.parse.urlsplit(how["src"]).path
            source = (REWRITE if how.get("rewrite") else "") + probe(key, kind)
            served[path] = page(source, CSP_SANDBOX if path.endswith("csp-sandboxed") else None)
    served["/kinds"] = page(frames_script(key, WEB_APP_PAGE, "bridge://localhost/?case=served_script"))
    # The own-origin page runs this one, fetched from the web app as a script.
    served["/served-script.js"] = frames_script(key, OWN_PAGE, WEB_APP + "/csp-top")
    served["/csp-top"] = page(frames_script(key, CSP_TOP_PAGE, None), CSP_SANDBOX)
    return served


def verdict(outcome, cmd):
    """`allowed` (passed the check: answered, or refused by the command itself),
    `refused` (the ACL text), or what happened instead."""
    acl = f"Command {cmd} not allowed by ACL"
    if outcome.get("failed") == "no window.ipc":
        return NO_CHANNEL
    if "failed" in outcome:
        return "failed (%s)" % outcome["failed"]
    if "status" in outcome:
        if outcome["status"] != 200:
            return "status %d (%s)" % (outcome["status"], outcome["body"])
        return REFUSED if outcome["response"] == "error" and json.loads(outcome["body"]) == acl else ALLOWED
    return REFUSED if outcome.get("err") == acl else ALLOWED


def reported_rows(server):
    rows = {}
    for r in server.reports():
        result = r.get("frameKind") if isinstance(r, dict) else None
        if result and result["kind"] in ALL_ROWS:
            rows[result["kind"]] = result
    return rows if len(rows) == len(ALL_ROWS) else None


server = WebAppServer()
try:
    server.scenario(home_script=POLL)
    app = Orvane(binary=KEYHOLDER)
    try:
        line = wait_for(lambda: next((l for l in app.output().splitlines() if l.startswith("invoke-key ")), None),
                        30, "the invoke key")
        server.scenario(home_script=POLL, pages=pages(json.dumps(line.split(" ", 1)[1])))
        results = wait_for(lambda: reported_rows(server), 120, "a report from every frame kind")
        mismatches = []
        print("%-62s %-24s %-20s %s" % ("frame kind", "self.origin", "scheme shell/version",
                                        "channel shell/version"))
        for kind, (how, expected) in ALL_ROWS.items():
            r = results[kind]
            got = {t: tuple(verdict(r[t][name], cmd) for name, cmd in (("shell", SHELL), ("version", VERSION)))
                   for t in ("scheme", "channel")}
            print("%-62s %-24s %-20s %s" % (kind, r["origin"], "/".join(got["scheme"]), "/".join(got["channel"])),
                  flush=True)
            wanted = {"scheme": expected, "channel": expected if how == TOP else (NO_CHANNEL, NO_CHANNEL)}
            for transport, verdicts in got.items():
                if verdicts != wanted[transport]:
                    mismatches.append("%s, over the %s: %s, expected %s (%s)" % (
                        kind, transport, "/".join(verdicts), "/".join(wanted[transport]), json.dumps(r[transport])))
        check(not mismatches, "every frame kind gets its origin's verdict on both transports" +
              "".join("\n  " + m for m in mismatches))
    finally:
        app.kill()
finally:
    server.stop()
