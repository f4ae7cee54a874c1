// A document of the application's own origin that listens for the window's
// close request and for an event of its own, is left for a second document
// and brought back by Back from the engine's back/forward cache
// (pageshow.persisted). Each document reports under {doc} (a random id drawn
// at its start, so a restore is told apart from a reload).
//
//   ?case=back_forward           document A: listens, then goes to B
//   ?case=back_forward&hostile=1 the same, but A replaces the built-ins a
//                                 restore could use before it leaves
//   ?case=back_forward&page=b    document B: listens to the same event, goes Back
//   ?case=back_forward&page=flood  many listens at once, then a granted call
(async function () {
  try {
    await run();
  } catch (e) {
    await report({caseError: String(e), stack: String(e && e.stack)});
  }
})();

async function run() {
  const internals = window.__BRIDGE_INTERNALS__;
  const doc = crypto.getRandomValues(new Uint32Array(1))[0];
  const page = new URLSearchParams(location.search).get('page') || 'a';
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const say = (value) => report(Object.assign({doc, page}, value));
  const listen = (event, target, handler) =>
    internals.invoke('plugin:event|listen', {event, target, handler: internals.transformCallback(handler)});
  const emit = (event, payload) => internals.invoke('plugin:event|emit', {event, payload});

  if (page === 'flood') return flood(internals, listen, say);

  // Every delivery to an id this document did not register: records planted
  // under every small id other than its own, so that the host sending this
  // document an id of the other document shows up here.
  const own = new Set();
  const foreign = [];
  function plantForeign() {
    const registry = window['__internal_unstable_listeners_object_id__'];
    if (!registry['ping']) return;
    const spy = internals.transformCallback((e) => foreign.push(e.id));
    for (let id = 0; id < 400; id++) {
      if (own.has(id) || registry['ping'][id]) continue;
      Object.defineProperty(registry['ping'], id, {value: {target: {kind: 'Any'}, handlerId: spy}, configurable: true});
    }
  }

  // Emits `ping` until this document hears one of its own (a restored
  // document may need a moment to get its listeners back), at most 10 s.
  const heard = [];
  async function pingUntilHeard() {
    const n = heard.length;
    for (let i = 0; i < 50 && heard.length === n; i++) {
      await emit('ping', {from: doc, i});
      await sleep(200);
    }
    return heard.length > n;
  }

  own.add(await listen('ping', {kind: 'Any'}, (e) => heard.push(e.payload)));

  if (page === 'b') {
    const heardOwn = await pingUntilHeard();
    plantForeign();
    await emit('ping', {from: doc, last: true});
    await sleep(500);
    await say({onB: true, heard: heardOwn, foreign});
    history.back();
    return;
  }

  own.add(await listen('bridge://resize', {kind: 'Window', label: 'main'}, (e) => say({resized: e.payload})));
  const closeId = await listen('bridge://close-requested', {kind: 'Window', label: 'main'}, async (e) => {
    await say({closeRequested: {event: e.event, id: e.id === closeId}});
    // Stops listening, so the test's second close ends the program.
    window.__BRIDGE_EVENT_PLUGIN_INTERNALS__.unregisterListener('bridge://close-requested', closeId);
    await internals.invoke('plugin:event|unlisten', {event: 'bridge://close-requested', eventId: closeId});
    await say({closeUnlistened: true});
  });
  own.add(closeId);

  // Read through the getter taken now: the hostile variant replaces it.
  const persisted = Object.getOwnPropertyDescriptor(PageTransitionEvent.prototype, 'persisted').get;
  window.addEventListener('pageshow', async (e) => {
    if (!persisted.call(e)) return;
    const restored = await pingUntilHeard();
    plantForeign();
    await emit('ping', {from: doc, last: true});
    await sleep(500);
    await say({restored: true, heard: restored, foreign});
  }, true);  // a capture listener, so the hostile variant's own one below runs after it
  await say({onA: true, heard: await pingUntilHeard()});
  // Leaves after the report is out: a document with a load in flight is not
  // kept in the back/forward cache.
  await sleep(300);
  if (new URLSearchParams(location.search).has('hostile')) replaceBuiltins();
  location.href = 'bridge://localhost/?case=back_forward&page=b';
}

// What a hostile page does to the built-ins the bridge's restore could lean
// on: each one throws or lies from now on.
function replaceBuiltins() {
  const boom = function () { throw new Error('replaced by the page'); };
  Reflect.ownKeys = boom;
  Object.keys = boom;
  Object.getOwnPropertyDescriptor = boom;
  Map.prototype.has = boom;
  Map.prototype.get = boom;
  Promise.prototype.then = boom;
  Promise.prototype.catch = boom;
  console.error = boom;
  Number = boom;
  Object.defineProperty(PageTransitionEvent.prototype, 'persisted', {get: () => false, configurable: true});
  window.addEventListener('pageshow', (e) => e.stopImmediatePropagation(), true);
  EventTarget.prototype.addEventListener = boom;
}

// A page that asks for far more listeners than any page needs, then measures
// how long a granted call takes right after.
async function flood(internals, listen, say) {
  await say({floodReady: true});
  await new Promise((r) => setTimeout(r, 3000));  // the test reads the host at rest meanwhile
  const total = 5000;
  const outcomes = {accepted: 0, refused: {}};
  const batch = 250;
  for (let start = 0; start < total; start += batch) {
    const calls = [];
    for (let i = start; i < start + batch; i++) {
      calls.push(listen('flood', {kind: 'Any'}, () => {}).then(
          () => { outcomes.accepted += 1; },
          (err) => { outcomes.refused[String(err)] = (outcomes.refused[String(err)] || 0) + 1; }));
    }
    await Promise.all(calls);
  }
  const t0 = performance.now();
  const version = await internals.invoke('plugin:app|version');
  const replyMs = performance.now() - t0;
  await say({flooded: outcomes, version, replyMs});
}
