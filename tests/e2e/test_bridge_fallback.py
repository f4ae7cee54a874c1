"""A page whose content security policy does not allow the ipc scheme: the first
invoke falls back to the message transport with one console warning, and that
call and every later one are answered over the message channel with the exact
texts."""
from harness import *

PAGE_SCRIPT = r"""
(async function () {
  const warnings = [];
  const consoleWarn = console.warn;
  console.warn = (...args) => { warnings.push(String(args[0])); consoleWarn.apply(console, args); };
  let violations = 0;
  document.addEventListener('securitypolicyviolation', () => { violations += 1; });
  const internals = window.__BRIDGE_INTERNALS__;
  const outcome = (p) => p.then((v) => ['resolved', v], (e) => ['rejected', e]);
  const first = await outcome(internals.invoke('hello', {a: 1}));
  const second = await outcome(internals.invoke('plugin:nowhere|thing', new Uint8Array([1, 2, 3])));
  const third = await outcome(internals.invoke('plugin:__BRIDGE_CHANNEL__|fetch', null,
                                               {headers: new Headers({'Bridge-Channel-Id': '3'})}));
  await new Promise((r) => setTimeout(r, 200));
  fetch('/report', {method: 'POST', body: JSON.stringify({fallback: true, first, second, third, warnings, violations})});
})();
"""

server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT,
                home_headers={"Content-Security-Policy": "connect-src 'self'"})
app = Orvane()
try:
    r = server.wait_report("fallback")
    check(r["first"] == ["rejected", "Command hello not found"],
          "the blocked call is resent over the message channel and answered (%r)" % r["first"])
    check(r["second"] == ["rejected", "Command plugin:nowhere|thing not allowed by ACL"],
          "a later call with a binary payload is refused over the message channel (%r)" % r["second"])
    check(r["third"] == ["rejected", "data not found"],
          "header options travel in the envelope, even as a Headers object (%r)" % r["third"])
    check(r["warnings"] == ["IPC custom protocol failed, Bridge will now use the postMessage interface instead"],
          "exactly one fallback warning (%r)" % r["warnings"])
    check(r["violations"] == 1, "only the first call tried the ipc scheme (%r violations)" % r["violations"])
finally:
    app.kill()
    server.stop()
