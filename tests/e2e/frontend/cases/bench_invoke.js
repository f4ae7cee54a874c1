// The invoke benchmark (bench/invoke): sequential round trips of a cheap granted
// command over whichever transport this page gets (index.html: the command
// scheme; csp.html: the message transport), timed in alternating blocks against
// the engine's floor, a bare fetch to the benchmark build's `floor:` scheme that
// answers at once. The counts come from the query
// (?case=bench_invoke&calls=N&warmup=W&block=B).
(async function () {
  const query = new URLSearchParams(location.search);
  const calls = Number(query.get('calls') || 1000);
  const warmup = Number(query.get('warmup') || 100);
  const block = Number(query.get('block') || 50);
  let fallbacks = 0;
  const consoleWarn = console.warn;
  console.warn = (...args) => {
    if (String(args[0]).startsWith('IPC custom protocol failed')) fallbacks += 1;
    consoleWarn.apply(console, args);
  };
  const invoke = window.__BRIDGE_INTERNALS__.invoke;
  const args = {path: 'C:\\a\\b.txt'};
  const body = JSON.stringify(args);
  const kinds = {
    invoke: () => invoke('plugin:path|basename', args),
    floor: () => fetch('floor://localhost/bench', {method: 'POST', body, headers: {'Content-Type': 'application/json'}})
      .then((response) => response.json()),
  };
  let answer;
  const floorAnswer = await kinds.floor().catch((e) => 'floor failed: ' + e);
  try {
    answer = await kinds.invoke();
    for (let i = 1; i < warmup; i++) {
      await kinds.invoke();
      await kinds.floor();
    }
  } catch (e) {
    report({invoke: {error: String(e)}});
    return;
  }
  const ms = {invoke: 0, floor: 0};
  const rounds = Math.max(1, Math.round(calls / block));
  for (let r = 0; r < rounds; r++) {
    for (const kind of r % 2 ? ['floor', 'invoke'] : ['invoke', 'floor']) {
      const call = kinds[kind];
      const start = performance.now();
      for (let i = 0; i < block; i++) await call();
      ms[kind] += performance.now() - start;
    }
  }
  const timed = rounds * block;
  report({invoke: {page: location.pathname, answer, floor_answer: floorAnswer, fallbacks, calls: timed,
                   per_call_ms: ms.invoke / timed, floor_per_call_ms: ms.floor / timed, ratio: ms.invoke / ms.floor}});
})();
