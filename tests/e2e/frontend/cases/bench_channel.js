// The channel benchmark (bench/channel): the host streams messages on a channel
// (`bench_stream`, a command of the benchmark program only) and the page times
// their arrival, for many small JSON messages (pasted into scripts), many
// messages at the parking size, and one large binary message (parked and
// fetched). Counts come from the query (?case=bench_channel&count=N&bulk=BYTES).
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  const query = new URLSearchParams(location.search);
  const count = Number(query.get('count') || 10000);
  const bulk = Number(query.get('bulk') || 64 * 1024 * 1024);

  function stream(count, size, binary) {
    return new Promise((resolve, reject) => {
      let received = 0, bytes = 0, end = -1, first = 0;
      const start = performance.now();
      const finish = () => {
        internals.unregisterCallback(id);
        resolve({count: received, bytes, ms: performance.now() - start, first_ms: first - start});
      };
      const id = internals.transformCallback((m) => {
        if (m.end) {
          end = m.index;
        } else {
          if (received === 0) first = performance.now();
          received += 1;
          bytes += binary ? m.message.byteLength : m.message.length;
        }
        if (received === end) finish();
      });
      internals.invoke('bench_stream', {onEvent: '__CHANNEL__:' + id, count, size, binary}).catch(reject);
    });
  }

  try {
    const small = await stream(count, 100, false);
    const parked = await stream(Math.max(1, count / 5), 8192, false);
    const big = await stream(1, bulk, true);
    report({channel: {small, parked, bulk: big}});
  } catch (e) {
    report({channel: {error: String(e)}});
  }
})();
