// The control of the message-origin test, from the application's own origin:
// reports that this page is here, then runs an own-origin command once, so the
// test can tell its effect from that of the attacking page that came before
// (or, with ?frame=1, of a frame of another origin embedded here, which posts
// the same command with a stolen key).
(async function () {
  const framed = new URLSearchParams(location.search).has('frame');
  if (framed) {
    const frame = document.createElement('iframe');
    frame.src = 'https://elsewhere.test/frame';
    document.body.appendChild(frame);
  }
  await new Promise((resolve) => setTimeout(resolve, framed ? 3000 : 1500));
  await report({probe: location.href});
  let control;
  try {
    control = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:updater|check', {})};
  } catch (e) {
    control = {err: String(e)};
  }
  report({control});
})();
