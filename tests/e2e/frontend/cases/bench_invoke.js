// The invoke benchmark (bench/invoke): WARMUP, then CALLS timed sequential round
// trips of a cheap granted command, over whichever transport this page gets
// (index.html: the command scheme; csp.html: the message transport). The counts
// come from the query (?case=bench_invoke&calls=N&warmup=W).
(async function () {
  const query = new URLSearchParams(location.search);
  const calls = Number(query.get('calls') || 1000);
  const warmup = Number(query.get('warmup') || 100);
  let fallbacks = 0;
  const consoleWarn = console.warn;
  console.warn = (...args) => {
    if (String(args[0]).startsWith('IPC custom protocol failed')) fallbacks += 1;
    consoleWarn.apply(console, args);
  };
  const invoke = window.__BRIDGE_INTERNALS__.invoke;
  const args = {path: 'C:\\a\\b.txt'};
  let answer;
  try {
    answer = await invoke('plugin:path|basename', args);
    for (let i = 1; i < warmup; i++) await invoke('plugin:path|basename', args);
  } catch (e) {
    report({invoke: {error: String(e)}});
    return;
  }
  const start = performance.now();
  for (let i = 0; i < calls; i++) await invoke('plugin:path|basename', args);
  const ms = performance.now() - start;
  report({invoke: {page: location.pathname, answer, fallbacks, calls, ms, per_call_ms: ms / calls,
                   calls_per_s: calls * 1000 / ms}});
})();
