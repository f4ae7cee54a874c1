// Core of the internals: custom-scheme URLs, the callback registry and invoke.
//
// Replies and messages reach page callbacks through the registry, and the
// sender takes its command URL from convertFileSrc, so the built-ins used here
// are taken now, at document start, and called uncurried: page code that later
// replaces Map.prototype.get or .set, Crypto.prototype.getRandomValues, the
// Promise constructor or String.prototype.split neither sees the callbacks of
// a call nor the values they are run with, nor chooses callback ids or the
// address the sender posts to.
(function () {
  'use strict';
  const internals = window.__BRIDGE_INTERNALS__;
  // How this web view serves custom schemes, with {protocol} standing for the scheme name.
  const schemeOrigin = __TEMPLATE_scheme_origin__;

  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call);
  const ObjectDefineProperty = Object.defineProperty;
  const MapPrototypeGet = uncurryThis(Map.prototype.get);
  const MapPrototypeSet = uncurryThis(Map.prototype.set);
  const MapPrototypeDelete = uncurryThis(Map.prototype.delete);
  const ArrayPrototypeJoin = uncurryThis(Array.prototype.join);
  const CryptoPrototypeGetRandomValues = uncurryThis(Crypto.prototype.getRandomValues);
  const PromiseConstructor = Promise;
  const encodeComponent = encodeURIComponent;
  const setIntervalFunction = setInterval;
  const clearIntervalFunction = clearInterval;

  function define(name, value) {
    ObjectDefineProperty(internals, name, { value });
  }

  // The scheme origin split at its placeholder, joined with the protocol name.
  const originParts = schemeOrigin.split('{protocol}');

  function convertFileSrc(filePath, protocol = 'asset') {
    return ArrayPrototypeJoin(originParts, protocol) + '/' + encodeComponent(filePath);
  }

  const callbacks = new Map();

  // Ids are drawn 64 at a time into one reused array private to this script
  // and handed out in turn: each draw is a call into the engine (and may be a
  // system call), which would otherwise cost an invoke more than its own work.
  // (A constant, not the array's length: that getter is page-replaceable.)
  const crypto = window.crypto;
  const idBatch = 64;
  const idSource = new Uint32Array(idBatch);
  let idNext = idBatch;

  function drawId() {
    if (idNext === idBatch) {
      CryptoPrototypeGetRandomValues(crypto, idSource);
      idNext = 0;
    }
    return idSource[idNext++];
  }

  function transformCallback(callback, once = false) {
    const id = drawId();
    MapPrototypeSet(callbacks, id, (data) => {
      if (once) unregisterCallback(id);
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    MapPrototypeDelete(callbacks, id);
  }

  function runCallback(id, data) {
    const callback = MapPrototypeGet(callbacks, id);
    if (callback) {
      callback(data);
    } else {
      console.warn(
        "[BRIDGE] Couldn't find callback id " + id +
          '. This can happen when the app was reloaded while the host was running an asynchronous operation.'
      );
    }
  }

  // Calls made before `ipc` exists wait here, oldest first; presence is
  // checked every 50 ms.
  const queued = { __proto__: null };
  let first = 0;
  let next = 0;
  let timer = null;

  function send(message) {
    if (typeof internals.ipc === 'function') {
      internals.ipc(message);
      return;
    }
    queued[next++] = message;
    if (timer !== null) return;
    timer = setIntervalFunction(() => {
      if (typeof internals.ipc !== 'function') return;
      clearIntervalFunction(timer);
      timer = null;
      while (first < next) {
        const waiting = queued[first];
        delete queued[first++];
        internals.ipc(waiting);
      }
    }, 50);
  }

  function invoke(cmd, payload = { __proto__: null }, options) {
    return new PromiseConstructor((resolve, reject) => {
      // Two one-shot entries of the registry: whichever runs removes both and
      // settles the promise (transformCallback's once wrappers, inlined).
      const callback = drawId();
      const error = drawId();
      MapPrototypeSet(callbacks, callback, (value) => {
        MapPrototypeDelete(callbacks, callback);
        MapPrototypeDelete(callbacks, error);
        resolve(value);
      });
      MapPrototypeSet(callbacks, error, (value) => {
        MapPrototypeDelete(callbacks, error);
        MapPrototypeDelete(callbacks, callback);
        reject(value);
      });
      send({ __proto__: null, cmd, callback, error, payload, options });
    });
  }

  define('convertFileSrc', convertFileSrc);
  define('transformCallback', transformCallback);
  define('unregisterCallback', unregisterCallback);
  define('runCallback', runCallback);
  define('callbacks', callbacks);
  define('invoke', invoke);
})();
