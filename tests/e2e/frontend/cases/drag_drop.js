// The host's drop target: files dragged over the web view become the four
// drag events, and the page's own document sees no drag at all.
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  for (const type of ['dragenter', 'dragover', 'drop', 'dragleave']) {
    document.addEventListener(type, () => report({domDrag: type}));
  }
  for (const name of ['drag-enter', 'drag-over', 'drag-drop', 'drag-leave']) {
    const handler = internals.transformCallback((e) => report({drag: e.event, payload: e.payload}));
    await internals.invoke('plugin:event|listen',
                           {event: 'bridge://' + name, target: {kind: 'Window', label: 'main'}, handler});
  }
  report({dragReady: true});
})();
