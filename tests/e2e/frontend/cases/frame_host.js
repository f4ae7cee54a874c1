// A page of the application's own origin that embeds a page of another origin.
// The frame posts an own-origin command with a stolen key (the test's frame
// page); afterwards this page runs the same command itself as the control.
(async function () {
  const frame = document.createElement('iframe');
  frame.src = 'https://elsewhere.test/frame';
  document.body.appendChild(frame);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  let control;
  try {
    control = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:updater|check', {})};
  } catch (e) {
    control = {err: String(e)};
  }
  report({control});
})();
