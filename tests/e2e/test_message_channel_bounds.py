"""With the key in hand (the key-telling test build, playing a page that got it
anyhow), the message channel still bounds what waits for an answer: a top
document that posts more messages than may wait has the rest refused in the
page, with the limit text thrown by postMessage, before they are copied to the
host; every admitted one is answered, and the channel takes messages again once
they are. Messages of the size limit count by their bytes: two may wait at once.
Messages of the size limit made of `{},` or `0,` are refused before they are
parsed, with a JSON error naming the limit on arrays and objects or on values.
The host's memory during the keyed flood is printed."""
from harness import *

KEYHOLDER = os.path.join(BINARY_DIR, "tests", "orvane_test_keyholder")
MESSAGE_BYTES = (16 << 20) + (64 << 10)  # the size limit of a page message
MAX_WAITING = 256
MAX_VALUES = 1024 * 1024 * 4 + 65536
WAITING_BYTES = 2 * MESSAGE_BYTES
REFUSAL = ("message refused: too many messages are waiting for an answer (at most %d messages, %d bytes)"
           % (MAX_WAITING, WAITING_BYTES))

PAGE = r"""<!doctype html><html><head><meta charset="utf-8"><title>Orvane</title></head><body><script>
(async function () {
  const KEY = %s;
  const BYTES = %d;
  const internals = window.__BRIDGE_INTERNALS__;
  const report = (value) => fetch('/report', {method: 'POST', body: JSON.stringify(value)});
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  let answered = 0;
  const count = () => { answered += 1; };
  const callback = internals.transformCallback(count);
  const error = internals.transformCallback(count);
  function post(text, times) {
    let posted = 0;
    const refused = [];
    for (let i = 0; i < times; i++) {
      try { window.ipc.postMessage(text); posted += 1; } catch (e) { refused.push(e.message); }
    }
    return {posted, refused: refused.length, text: refused[0] || null};
  }
  async function allAnswered(posted) {
    const end = Date.now() + 60000;
    while (answered < posted && Date.now() < end) await sleep(50);
    return answered;
  }
  const small = JSON.stringify({cmd: 'hello', callback, error, payload: {}, __BRIDGE_INVOKE_KEY__: KEY});
  const many = post(small, 300);
  many.answered = await allAnswered(many.posted);
  answered = 0;
  const again = post(small, 1);
  again.answered = await allAnswered(again.posted);

  // A message of exactly the size limit whose payload is `item` repeated in
  // an array, or (item null) one long string.
  function large(item) {
    const head = '{"__BRIDGE_INVOKE_KEY__":' + JSON.stringify(KEY) + ',"cmd":"hello","callback":' + callback +
      ',"error":' + error + ',"payload":' + (item === null ? '"' : '[');
    const tail = item === null ? '"}' : item + ']}';
    const fill = BYTES - head.length - tail.length;
    if (item === null) return head + 'x'.repeat(fill) + tail;
    return head + (item + ',').repeat(Math.floor(fill / (item.length + 1))) +
      ' '.repeat(fill %% (item.length + 1)) + tail;
  }
  answered = 0;
  const started = performance.now();
  const big = post(large(null), 6);
  big.answered = await allAnswered(big.posted);
  big.ms = performance.now() - started;

  const errors = [];
  const consoleError = console.error;
  console.error = (...args) => { errors.push(String(args[0])); consoleError.apply(console, args); };
  answered = 0;
  const shapes = {objects: post(large('{}'), 1).posted, numbers: post(large('0'), 1).posted};
  const end = Date.now() + 30000;
  while (errors.length < 2 && Date.now() < end) await sleep(50);
  shapes.errors = errors;
  shapes.answered = answered;
  await report({bounds: {many, again, big, shapes}});
})();
</script></body></html>"""

# /home waits until the test has put the page in place, then goes there.
POLL = r"""
(function () {
  if (location.pathname !== '/home') return;
  fetch('/ready').then((r) => {
    if (r.ok) location.href = '/bounds';
    else setTimeout(() => location.reload(), 300);
  });
})();
"""


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) // 1024
    fail("no VmRSS for process %d" % pid)


server = WebAppServer()
server.scenario(home_script=POLL)
app = Orvane(binary=KEYHOLDER)
try:
    line = wait_for(lambda: next((l for l in app.output().splitlines() if l.startswith("invoke-key ")), None),
                    30, "the invoke key")
    key = line.split(" ", 1)[1]
    wait_for(lambda: any(r["path"] == "/home" for r in server.requests()), 60, "the home page")
    time.sleep(2)
    rest = rss_mib(app.proc.pid)
    server.scenario(home_script=POLL, pages={"/ready": "ok", "/bounds": PAGE % (json.dumps(key), MESSAGE_BYTES)})
    peak = rest
    end = time.monotonic() + 240
    found = None
    while time.monotonic() < end and found is None:
        peak = max(peak, rss_mib(app.proc.pid))
        found = next((r["bounds"] for r in server.reports() if isinstance(r, dict) and "bounds" in r), None)
        time.sleep(0.1)
    if found is None:
        fail("the page did not report; program output:\n" + app.output()[-3000:])
    many, again, big, shapes = found["many"], found["again"], found["big"], found["shapes"]
    check(many["posted"] == MAX_WAITING and many["refused"] == 300 - MAX_WAITING and many["text"] == REFUSAL,
          "of 300 messages posted at once, %d wait and the rest are refused with the limit text (%r)"
          % (MAX_WAITING, many))
    check(many["answered"] == MAX_WAITING, "every admitted message is answered (%r)" % many)
    check(again == {"posted": 1, "refused": 0, "text": None, "answered": 1},
          "once they are, the channel takes messages again (%r)" % again)
    check(big["posted"] == 2 and big["refused"] == 4 and big["text"] == REFUSAL,
          "of six messages of the size limit, two may wait (%r)" % big)
    check(big["answered"] == 2, "and both are answered (%r)" % big)
    check(shapes["objects"] == 1 and shapes["numbers"] == 1 and shapes["answered"] == 0 and
          shapes["errors"] == ["JSON error: JSON text holds more than 65536 arrays and objects",
                               "JSON error: JSON text holds more than %d values" % MAX_VALUES],
          "messages of the size limit made of '{},' or '0,' are refused before they are parsed (%r)" % shapes)
    print("keyed flood of two messages of %d bytes (one string each), one of '{},' and one of '0,': host %d MiB "
          "at rest, peak %d MiB; the two answered after %.0f ms" % (MESSAGE_BYTES, rest, peak, big["ms"]),
          flush=True)
finally:
    app.kill()
    server.stop()
