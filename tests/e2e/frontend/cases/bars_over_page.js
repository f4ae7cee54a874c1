// The engine's bars over the page: the test shows the find bar, a permission
// prompt and a download row in turn and names each phase at the web-app host's
// /step; for each phase the page reports its window's client area, its web
// view's place and size and its own viewport, with every bridge://resize and
// DOM resize it has seen so far. A real click on the page asks for the
// notification permission; the phase "download" starts a download.
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  async function outcome(cmd, args) {
    try {
      return {ok: await internals.invoke(cmd, args || {})};
    } catch (e) {
      return {err: String(e)};
    }
  }
  const resizes = [];
  let domResizes = 0;
  window.addEventListener('resize', () => { domResizes++; });
  const handler = internals.transformCallback((e) => resizes.push(e.payload));
  await internals.invoke('plugin:event|listen',
                         {event: 'bridge://resize', target: {kind: 'Window', label: 'main'}, handler});

  const b = document.createElement('button');
  b.textContent = 'Ask';
  b.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:9';
  b.onclick = () => Notification.requestPermission().then((p) => report({barsAsked: p}));
  document.body.appendChild(b);

  async function measure(phase) {
    await report({
      phase,
      innerSize: await outcome('plugin:window|inner_size'),
      webviewPosition: await outcome('plugin:webview|webview_position'),
      webviewSize: await outcome('plugin:webview|webview_size'),
      viewport: {width: window.innerWidth, height: window.innerHeight},
      resizes: resizes.slice(),
      domResizes,
    });
  }

  let last = '';
  setInterval(async () => {
    let step = '';
    try {
      step = (await (await fetch(window.webAppOrigin + '/step', {cache: 'no-store'})).text()).trim();
    } catch (e) {
      return;
    }
    if (step === last) return;
    last = step;
    if (step === 'download') {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob(['over the page\n'], {type: 'text/plain'}));
      a.download = 'bars-over-page.txt';
      document.body.appendChild(a);
      a.click();
      return;
    }
    // Whatever the phase changed has been laid out and drawn by now.
    await new Promise((resolve) => setTimeout(resolve, 700));
    await measure(step);
  }, 200);
  await report({barsLoaded: true});
})();
