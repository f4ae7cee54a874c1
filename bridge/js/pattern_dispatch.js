// `ipc` of the internals: hands a message to the transport that the pattern
// names. With the brownfield pattern that is the sender itself.
(function () {
  const internals = window.__BRIDGE_INTERNALS__;
  const pattern = internals.__BRIDGE_PATTERN__.pattern;
  Object.defineProperty(internals, 'ipc', {
    value: Object.freeze(function ipc(message) {
      if (pattern === 'brownfield') {
        internals.postMessage(message);
      } else {
        console.error('[BRIDGE] unsupported bridge pattern ' + pattern);
      }
    })
  });
})();
