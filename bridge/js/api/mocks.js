// Test helpers for page code run outside the host: they replace or delete
// members of the internals object. Inside the host those members are
// read-only and not configurable, so every helper throws a TypeError there.
const internals = () => window.__BRIDGE_INTERNALS__;

// Answers every invoke with `handler(cmd, args)`.
export function mockIPC(handler) {
  const target = internals();
  const callbacks = new Map();
  target.transformCallback = (callback, once = false) => {
    const id = window.crypto.getRandomValues(new Uint32Array(1))[0];
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  };
  target.unregisterCallback = (id) => callbacks.delete(id);
  target.runCallback = (id, data) => {
    const callback = callbacks.get(id);
    if (callback) callback(data);
  };
  target.invoke = async (cmd, args, _options) => handler(cmd, args);
}

// Makes `current` the current window and web view.
export function mockWindows(current, ..._additionalWindows) {
  internals().metadata = {
    currentWindow: { label: current },
    currentWebview: { label: current }
  };
}

// Builds asset URLs as the named system does ("windows" or another).
export function mockConvertFileSrc(osName) {
  internals().convertFileSrc = (filePath, protocol = 'asset') => {
    const path = encodeURIComponent(filePath);
    return osName === 'windows' ? `http://${protocol}.localhost/${path}` : `${protocol}://localhost/${path}`;
  };
}

// Removes what the other helpers put in place.
export function clearMocks() {
  const target = internals();
  delete target.invoke;
  delete target.transformCallback;
  delete target.unregisterCallback;
  delete target.runCallback;
  delete target.convertFileSrc;
  delete target.metadata;
}
