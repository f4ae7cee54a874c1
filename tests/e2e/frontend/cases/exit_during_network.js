// Leaves update work hanging on a silent host, so the test can close the window
// under it. ?mode=checks: eight checks that never get an answer, then other
// commands, which must still be answered. ?mode=download: a check that answers,
// then a download and a download-and-install whose artefacts stall mid-body.
(async function () {
  try { await run(new URLSearchParams(location.search).get('mode')); } catch (e) { report({thrown: String(e)}); }
})();
async function run(mode) {
  const internals = window.__BRIDGE_INTERNALS__;
  const invoke = internals.invoke;
  const outcome = (p) => p.then((v) => ({ok: v}), (e) => ({err: String(e)}));
  if (mode === 'checks') {
    let settled = 0;
    for (let i = 0; i < 8; i++) invoke('plugin:updater|check', {}).finally(() => { settled++; });
    await report({fired: 8});
    // Answered on the main thread, and on the task runtime beside the hanging checks.
    const version = await outcome(invoke('plugin:app|version'));
    const limited = await outcome(invoke('plugin:updater|check', {timeout: 300}));
    const path = await outcome(invoke('plugin:path|basename', {path: 'a/b.txt'}));
    await report({answered: {version, limited, path, settled}});
  } else if (mode === 'download') {
    const update = await invoke('plugin:updater|check', {target: 'page'});
    const events = {download: [], install: []};
    const channel = (list) => '__CHANNEL__:' + internals.transformCallback((m) => list.push(m.message ? m.message.event : 'end'));
    invoke('plugin:updater|download', {rid: update.rid, onEvent: channel(events.download)});
    invoke('plugin:updater|download_and_install', {rid: update.rid, onEvent: channel(events.install)});
    const started = () => events.download.includes('Progress') && events.install.includes('Progress');
    for (let i = 0; i < 600 && !started(); i++) await new Promise((r) => setTimeout(r, 50));
    await report({downloading: events});
  }
}
