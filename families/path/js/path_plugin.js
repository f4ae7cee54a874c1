// The path family's page script: the separator and the path-list delimiter
// that the page API's `path` module returns without asking the host. Pages
// see Windows paths, so these are the Windows ones.
Object.defineProperty(window.__BRIDGE_INTERNALS__.plugins, 'path', {
  value: Object.freeze({ sep: "\\", delimiter: ";" }),
});
