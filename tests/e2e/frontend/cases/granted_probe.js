// Answers "is the host still responsive?" for attack tests: reports that it is
// ready, waits until the web-app host serves /go (the test puts it there once the
// attack is over), then times one granted call and reports its outcome.
// ?home=<web-app origin> names the host to poll.
(async function () {
  const home = new URLSearchParams(location.search).get('home');
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  await report({probeReady: true});
  for (;;) {
    const go = await fetch(home + '/go', {cache: 'no-store'}).then((r) => r.status, () => 0);
    if (go === 200) break;
    await sleep(200);
  }
  const started = performance.now();
  let outcome;
  try {
    outcome = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:path|basename', {path: '/a/b/granted.txt'})};
  } catch (e) {
    outcome = {err: String(e)};
  }
  await report({granted: outcome, ms: performance.now() - started});
})();
