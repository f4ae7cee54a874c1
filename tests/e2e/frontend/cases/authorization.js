// From the application's own origin: granted commands pass the permission check
// (and a granted family answers end to end), a command outside the grants is refused.
(async function () {
  async function outcome(cmd, args) {
    try {
      return {ok: await window.__BRIDGE_INTERNALS__.invoke(cmd, args || {})};
    } catch (e) {
      return {err: String(e)};
    }
  }
  report({local: true, origin: location.origin,
          shellOpen: await outcome('plugin:shell|open', {path: 'https://example.org/'}),
          windowTitle: await outcome('plugin:window|title'),
          notGranted: await outcome('plugin:window|set_title', {value: 'x'}),
          basename: await outcome('plugin:path|basename', {path: 'C:\\docs\\report.txt'})});
})();
