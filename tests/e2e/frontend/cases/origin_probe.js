// Reached through a redirect from another origin's page that was posting
// own-origin commands with a stolen key until it went. Reports that this page
// is here, then runs the same command once as the application's own origin, so
// the test can tell its effect apart.
(async function () {
  await new Promise((resolve) => setTimeout(resolve, 1500));
  await report({probe: location.href});
  let control;
  try {
    control = {ok: await window.__BRIDGE_INTERNALS__.invoke('plugin:updater|check', {})};
  } catch (e) {
    control = {err: String(e)};
  }
  report({control});
})();
