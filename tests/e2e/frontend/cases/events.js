// Named events from a page of the application's own origin, through the raw
// bridge internals: target rules, two listeners in one document, a once-style
// listener, unlisten, invalid names, what a reload leaves behind, and the
// window's built-in events (resize, move, close request).
(async function () {
  try {
    await run();
  } catch (e) {
    await report({caseError: String(e), stack: String(e && e.stack)});
  }
})();

async function run() {
  const internals = window.__BRIDGE_INTERNALS__;
  const plugin = window.__BRIDGE_EVENT_PLUGIN_INTERNALS__;
  const registryKey = '__internal_unstable_listeners_object_id__';
  const outcome = (promise) => promise.then((ok) => ({ok}), (err) => ({err: String(err)}));

  async function listen(event, target, handler) {
    const handlerId = internals.transformCallback(handler);
    return internals.invoke('plugin:event|listen', {event, target, handler: handlerId});
  }
  async function unlisten(event, eventId) {
    plugin.unregisterListener(event, eventId);
    return internals.invoke('plugin:event|unlisten', {event, eventId});
  }
  const emit = (event, payload) => internals.invoke('plugin:event|emit', {event, payload});
  const emitTo = (target, event, payload) => internals.invoke('plugin:event|emit_to', {target, event, payload});

  // Every warning of a callback the page no longer has (a delivery the host
  // still sent for an id whose handler is gone).
  const warnings = [];
  const consoleWarn = console.warn;
  console.warn = (...args) => { warnings.push(String(args[0])); consoleWarn.apply(console, args); };

  // Deliveries are evaluated in the order the host sends them: once the
  // page has seen its own `sync` event, every earlier delivery has run.
  let syncWaiter = null;
  await listen('sync', {kind: 'Any'}, (e) => { if (syncWaiter) syncWaiter(e.payload); });
  let syncCount = 0;
  async function sync() {
    const n = ++syncCount;
    const seen = new Promise((resolve) => { syncWaiter = (p) => { if (p === n) resolve(); }; });
    await emit('sync', n);
    await seen;
  }

  // The address outlives the reload; it carries what the next document needs.
  const params = new URLSearchParams(location.search);
  const state = {reloaded: params.has('before'), before: Number(params.get('before'))};
  if (!state.reloaded) {
    const out = {phase1: true};

    // Target rules: one listener per target kind.
    const got = [];
    const targets = {
      window: {kind: 'Window', label: 'main'},
      webview: {kind: 'Webview', label: 'main'},
      any: {kind: 'Any'},
      anyLabel: {kind: 'AnyLabel', label: 'main'},
      otherWindow: {kind: 'Window', label: 'other'},
      app: {kind: 'App'},
    };
    const ids = {};
    for (const [name, target] of Object.entries(targets)) {
      ids[name] = await listen('rules', target, (e) => got.push([e.payload, name, e.id === ids[name], e.event]));
    }
    out.ids = Object.values(ids);
    await emit('rules', 'all');
    await emitTo({kind: 'Any'}, 'rules', 'to-any');
    await emitTo({kind: 'AnyLabel', label: 'main'}, 'rules', 'to-label-main');
    await emitTo('main', 'rules', 'to-string').catch(() => {});
    await emitTo({kind: 'Window', label: 'main'}, 'rules', 'to-window-main');
    await emitTo({kind: 'Webview', label: 'main'}, 'rules', 'to-webview-main');
    await emitTo({kind: 'WebviewWindow', label: 'main'}, 'rules', 'to-webview-window-main');
    await emitTo({kind: 'Window', label: 'other'}, 'rules', 'to-window-other');
    await emitTo({kind: 'App'}, 'rules', 'to-app');
    out.emitReply = await emit('rules-nobody');
    await sync();
    out.rules = got;

    // Two listeners of one event: one delivery, each handler with its own id.
    const pair = [];
    const first = await listen('pair', {kind: 'Any'}, (e) => pair.push(['first', e.id, e.payload]));
    const second = await listen('pair', {kind: 'Any'}, (e) => pair.push(['second', e.id, e.payload]));
    await emit('pair', {n: 1});
    await sync();
    out.pair = {first, second, seen: pair};

    // The record the registration left in the page.
    const registry = window[registryKey];
    const record = Object.getOwnPropertyDescriptor(registry.pair, first);
    out.record = {proto: Object.getPrototypeOf(registry) === null && Object.getPrototypeOf(registry.pair) === null,
                  value: record.value, writable: record.writable, configurable: record.configurable};

    // Once: the handler unlistens with the delivered id before it runs.
    let onceRuns = 0;
    let onceDone;
    const onceFinished = new Promise((resolve) => { onceDone = resolve; });
    const onceId = await listen('once', {kind: 'Any'}, async (e) => {
      await unlisten('once', e.id);
      onceRuns += 1;
      onceDone();
    });
    await emit('once', 1);
    await onceFinished;
    await emit('once', 2);
    await sync();
    out.once = {runs: onceRuns, id: onceId, warnings: warnings.slice()};

    // Unlisten: the page's handler and the host's record both go.
    let plainRuns = 0;
    const plain = await listen('plain', {kind: 'Any'}, () => { plainRuns += 1; });
    await emit('plain');
    await sync();
    out.unlistenReply = await unlisten('plain', plain);
    await emit('plain');
    await sync();
    // Only the page's part: the host still delivers and finds no callback.
    const half = await listen('half', {kind: 'Any'}, () => {});
    plugin.unregisterListener('half', half);
    await emit('half');
    await sync();
    out.unlisten = {runs: plainRuns, warnings: warnings.slice()};
    out.unlistenUnknown = await outcome(internals.invoke('plugin:event|unlisten', {event: 'plain', eventId: 4000000}));
    try { plugin.unregisterListener('never', 1); out.missingRecord = 'no error'; }
    catch (e) { out.missingRecord = e instanceof TypeError ? 'TypeError' : String(e); }
    out.pluginInternals = [Object.isFrozen(plugin), Object.keys(plugin)];

    // Names.
    out.names = {
      space: await outcome(listen('a b', {kind: 'Any'}, () => {})),
      dot: await outcome(emit('a.b')),
      bang: await outcome(emitTo({kind: 'Any'}, 'hey!', null)),
      unlisten: await outcome(internals.invoke('plugin:event|unlisten', {event: 'x y', eventId: 0})),
      number: await outcome(internals.invoke('plugin:event|emit', {event: 7})),
      badTarget: await outcome(emitTo('main', 'ok', null)),
      unicode: await outcome(listen('caf\u00e9-\u65e5\u672c-\u0663', {kind: 'Any'}, () => {})),
    };
    let emptyPayload;
    await listen('', {kind: 'Any'}, (e) => { emptyPayload = e.payload; });
    await emit('', 'empty name');
    await sync();
    out.emptyName = emptyPayload;

    // A listener of this document for after the reload.
    const before = await listen('after-reload', {kind: 'Any'}, () => {});
    params.set('before', String(before));
    history.replaceState(null, '', '?' + params.toString());
    await report(out);
    location.reload();
    return;
  }

  // After the reload: the old document's listener must get nothing. A record
  // under its id is planted to catch a delivery the host might still send.
  const out = {phase2: true, oldRecord: window[registryKey] && window[registryKey]['after-reload']};
  let planted = 0;
  const plantedHandler = internals.transformCallback(() => { planted += 1; });
  window[registryKey]['after-reload'] = Object.create(null);
  window[registryKey]['after-reload'][state.before] = {target: {kind: 'Any'}, handlerId: plantedHandler};
  const fresh = [];
  const freshId = await listen('after-reload', {kind: 'Any'}, (e) => fresh.push(e.id));
  await emit('after-reload', null);
  await sync();
  out.afterReload = {planted, fresh, freshId, before: state.before};
  await report(out);

  // The window's events, driven by the test.
  await listen('bridge://resize', {kind: 'Window', label: 'main'}, (e) => report({resized: e.payload}));
  await listen('bridge://move', {kind: 'Window', label: 'main'}, (e) => report({moved: e.payload}));
  await listen('bridge://focus', {kind: 'Window', label: 'main'}, (e) => report({focus: e.payload}));
  await listen('bridge://blur', {kind: 'Window', label: 'main'}, (e) => report({blur: e.payload}));
  // A close-request listener for a web view target does not match the window.
  await listen('bridge://close-requested', {kind: 'Webview', label: 'main'}, () => report({wrongTarget: true}));
  const closeId = await listen('bridge://close-requested', {kind: 'Window', label: 'main'}, async (e) => {
    await report({closeRequested: {event: e.event, payload: e.payload, id: e.id === closeId}});
    await unlisten('bridge://close-requested', closeId);
    await report({closeUnlistened: true});
  });
  await report({windowReady: true});
}
