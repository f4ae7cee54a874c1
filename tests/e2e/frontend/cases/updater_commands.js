// The updater's page commands from the application's own origin (the test drives
// the manifest and reads the report).
(async function () {
  try { await run(); } catch (e) { report({updater: {thrown: String(e)}}); }
})();
async function run() {
  const internals = window.__BRIDGE_INTERNALS__;
  const invoke = internals.invoke;
  const outcome = (p) => p.then((v) => ({ok: v}), (e) => ({err: e}));
  // A channel whose raw messages are collected in arrival order.
  const channel = () => {
    const messages = [];
    const id = internals.transformCallback((m) => messages.push(m));
    return {messages, arg: '__CHANNEL__:' + id};
  };
  const out = {};
  out.none = await outcome(invoke('plugin:updater|check', {target: 'no-such-target'}));
  const checked = await outcome(invoke('plugin:updater|check',
      {target: 'page', headers: [['User-Agent', 'page-agent/1']], timeout: 30000}));
  out.check = checked;
  if (!checked.ok) throw new Error(JSON.stringify(checked));
  const rid = checked.ok.rid;
  const first = channel(), second = channel(), bad = channel();
  out.first = await outcome(invoke('plugin:updater|download', {rid, onEvent: first.arg}));
  out.second = await outcome(invoke('plugin:updater|download', {rid, onEvent: second.arg}));
  const badUpdate = await invoke('plugin:updater|check', {target: 'bad'});
  out.bad = await outcome(invoke('plugin:updater|download', {rid: badUpdate.rid, onEvent: bad.arg}));
  await new Promise((r) => setTimeout(r, 500));  // end markers follow the replies
  out.firstMessages = first.messages;
  out.secondCount = second.messages.length;
  out.badMessages = bad.messages;
  await invoke('plugin:resources|close', {rid: badUpdate.rid});
  out.closed = await outcome(invoke('plugin:updater|download', {rid: badUpdate.rid, onEvent: channel().arg}));
  out.badArgs = await outcome(invoke('plugin:updater|check', {headers: [['bad name', 'x']]}));
  // The same through the page library: headers as an object, install too early.
  const update = await window.__BRIDGE__.updater.check({target: 'page', headers: {'User-Agent': 'object-agent/2'}});
  out.lib = {available: update.available, version: update.version};
  try { await update.install(); out.lib.early = 'no error'; } catch (e) { out.lib.early = e.message; }
  const progress = [];
  await update.download((e) => progress.push(e.event));
  out.lib.progress = progress;
  await update.close();
  await report({updater: out});
  report({installing: true});
  invoke('plugin:updater|install', {updateRid: rid, bytesRid: out.first.ok});
}
