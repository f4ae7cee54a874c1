// The soak benchmark's page (bench/soak): a few seconds of mixed traffic, then
// the next step of the tour: a reload, the page whose policy forces the message
// transport (csp.html), the web app (which comes back here), the plain page.
// Each visit reports what it did. Needs the channel benchmark's program, whose
// `bench_stream` command streams messages on a channel.
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  const invoke = internals.invoke;
  const api = window.__BRIDGE__;
  const query = new URLSearchParams(location.search);
  const seconds = Number(query.get('seconds') || 4);
  const round = Number(sessionStorage.getItem('soakRound') || 0);
  sessionStorage.setItem('soakRound', String(round + 1));
  const done = {invoke: 0, inline: 0, parked: 0, events: 0, heard: 0, menus: 0, images: 0, errors: 0};
  const transport = location.pathname.endsWith('csp.html') ? 'message' : 'scheme';

  function stream(count, size) {
    return new Promise((resolve, reject) => {
      let received = 0, end = -1;
      const id = internals.transformCallback((m) => {
        if (m.end) end = m.index; else received += 1;
        if (received === end) { internals.unregisterCallback(id); resolve(received); }
      });
      invoke('bench_stream', {onEvent: '__CHANNEL__:' + id, count, size, binary: false}).catch(reject);
    });
  }

  const rgba = new Uint8Array(16 * 16 * 4).fill(200);
  const unlisten = await api.event.listen('soak-tick', () => { done.heard += 1; });
  const stop = performance.now() + seconds * 1000;
  while (performance.now() < stop) {
    try {
      for (let i = 0; i < 20; i++) { await invoke('plugin:path|basename', {path: 'a/b' + i + '.txt'}); done.invoke += 1; }
      done.inline += await stream(40, 100);
      done.parked += await stream(3, 20000);
      await api.event.emit('soak-tick', {round, at: performance.now()});
      done.events += 1;
      const handler = internals.transformCallback(() => {});
      const [rid] = await invoke('plugin:menu|new', {kind: 'Menu', handler: '__CHANNEL__:' + handler, options: {items: [
        {id: 'soak-a', text: 'A'}, {text: 'Sub', items: [{id: 'soak-b', text: 'B', checked: true}]}]}});
      await invoke('plugin:resources|close', {rid});
      internals.unregisterCallback(handler);
      done.menus += 1;
      const image = await api.image.Image.new(rgba, 16, 16);
      await image.close();
      done.images += 1;
    } catch (e) {
      done.errors += 1;
      done.lastError = String(e);
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  // Every other visit leaves its listener registered, as pages that just navigate
  // away do: the host drops the registrations of a replaced document.
  if (round % 2 === 0) await unlisten();
  await report({soak: Object.assign({round, transport}, done)});
  // The web app's address comes in the query (?web=https://host), as does the pace.
  const web = query.get('web');
  const here = '?case=soak&seconds=' + seconds + '&web=' + encodeURIComponent(web);
  switch (round % 4) {
    case 0: location.reload(); break;
    case 1: location.href = '/csp.html' + here; break;
    case 2: location.href = web + '/home?soak=' + seconds; break;
    default: location.href = '/' + here; break;
  }
})();
