"""Requests the host refuses cost it nothing that lasts, and sizes are bounded
before anything is parsed: a command body or a page message over the limit is
refused with a clear text, one at the limit passes the size check, and a flood of
8 MiB POSTs with a wrong invoke key (each aborted by the page) leaves the host's
memory where it was."""
from harness import *

LIMIT = (16 << 20) + (64 << 10)  # the size limit of a command body and of a page message

PAGE_SCRIPT = r"""
(async function () {
  if (location.pathname !== '/home') return;
  const LIMIT = %d;
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const internals = window.__BRIDGE_INTERNALS__;
  const outcome = (promise) => promise.then((v) => ['resolved', v], (e) => ['rejected', String(e)]);

  const limits = {};
  limits.atLimit = await outcome(internals.invoke('plugin:app|version', new Uint8Array(LIMIT)));
  limits.overLimit = await outcome(internals.invoke('plugin:app|version', new Uint8Array(LIMIT + 1)));
  // The message channel refuses it in the page, before it is copied to the host.
  try {
    window.ipc.postMessage(' '.repeat(LIMIT + 1));
    limits.messageError = null;
  } catch (e) {
    limits.messageError = e.message;
  }
  await report({ready: true, limits});

  while ((await fetch('/go')).status !== 200) await sleep(100);
  const body = new Uint8Array(8 << 20);
  for (let i = 0; i < body.length; i += 4096) body[i] = (i >> 12) & 255;
  const headers = {'Content-Type': 'application/octet-stream', 'Bridge-Invoke-Key': '00000000000000000000',
                   'Bridge-Callback': '1', 'Bridge-Error': '2'};
  const seen = {};
  for (let i = 0; i < 50; i++) {
    const controller = new AbortController();
    const sent = fetch('ipc://localhost/x', {method: 'POST', body, headers, signal: controller.signal});
    const what = await Promise.race([sent.then(() => 'replied', () => 'failed'), sleep(300).then(() => 'pending')]);
    controller.abort();
    seen[what] = (seen[what] || 0) + 1;
  }
  await report({flooded: seen});
  await report({after: await outcome(internals.invoke('hello'))});
})();
""" % LIMIT


server = WebAppServer()
server.scenario(home_script=PAGE_SCRIPT)
app = Orvane()
try:
    ready = server.wait_report("ready", timeout=120)
    limits = ready["limits"]
    check(limits["atLimit"] == ["rejected", "Command plugin:app|version not allowed by ACL"],
          "a body of exactly the limit is read and reaches the permission check (%r)" % limits["atLimit"])
    check(limits["overLimit"] == ["rejected", "request body is larger than the limit of %d bytes" % LIMIT],
          "a body one byte over the limit is refused with the limit text (%r)" % limits["overLimit"])
    check(limits["messageError"] == "message is larger than the limit of %d bytes" % LIMIT,
          "a page message one byte over the limit is refused before it is sent (%r)" % limits["messageError"])

    before = proc_status(app.proc.pid, "VmRSS")
    server.scenario(home_script=PAGE_SCRIPT, pages={"/go": "go"})
    flooded = server.wait_report("flooded", timeout=180)["flooded"]
    after = proc_status(app.proc.pid, "VmRSS")
    print("host memory: %d MiB before, %d MiB after 50 refused 8 MiB requests (page saw %r)"
          % (before // 1024, after // 1024, flooded), flush=True)
    check(after - before < 150 * 1024, "refused requests do not pile up in the host (grew %d MiB)"
          % ((after - before) // 1024))
    later = server.wait_report("after")["after"]
    check(later == ["rejected", "Command hello not found"], "the host answers as before afterwards (%r)" % later)
finally:
    app.kill()
    server.stop()
