// Core of the internals: custom-scheme URLs, the callback registry and invoke.
(function () {
  const internals = window.__BRIDGE_INTERNALS__;
  // How this web view serves custom schemes, with {protocol} standing for the scheme name.
  const schemeOrigin = __TEMPLATE_scheme_origin__;

  function define(name, value) {
    Object.defineProperty(internals, name, { value });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return schemeOrigin.split('{protocol}').join(protocol) + '/' + encodeURIComponent(filePath);
  }

  const callbacks = new Map();

  // Ids are drawn into one reused one-element array.
  const crypto = window.crypto;
  const idSource = new Uint32Array(1);

  function transformCallback(callback, once = false) {
    const id = crypto.getRandomValues(idSource)[0];
    callbacks.set(id, (data) => {
      if (once) unregisterCallback(id);
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        "[BRIDGE] Couldn't find callback id " + id +
          '. This can happen when the app was reloaded while the host was running an asynchronous operation.'
      );
    }
  }

  // Calls made before `ipc` exists wait here; presence is checked every 50 ms.
  const queued = [];
  let timer = null;

  function send(message) {
    if (typeof internals.ipc === 'function') {
      internals.ipc(message);
      return;
    }
    queued.push(message);
    if (timer !== null) return;
    timer = setInterval(() => {
      if (typeof internals.ipc !== 'function') return;
      clearInterval(timer);
      timer = null;
      for (const waiting of queued.splice(0)) internals.ipc(waiting);
    }, 50);
  }

  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      // Two one-shot entries of the registry: whichever runs removes both and
      // settles the promise (transformCallback's once wrappers, inlined).
      const callback = crypto.getRandomValues(idSource)[0];
      const error = crypto.getRandomValues(idSource)[0];
      callbacks.set(callback, (value) => {
        callbacks.delete(callback);
        callbacks.delete(error);
        resolve(value);
      });
      callbacks.set(error, (value) => {
        callbacks.delete(error);
        callbacks.delete(callback);
        reject(value);
      });
      send({ cmd, callback, error, payload, options });
    });
  }

  define('convertFileSrc', convertFileSrc);
  define('transformCallback', transformCallback);
  define('unregisterCallback', unregisterCallback);
  define('runCallback', runCallback);
  define('callbacks', callbacks);
  define('invoke', invoke);
})();
