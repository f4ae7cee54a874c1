// The event family's page script: `unregisterListener` (event, eventId)
// removes the handler callback of one listener record; the record itself
// stays, so a later delivery to that id finds a record but no callback. A
// record that does not exist makes the lookup throw a TypeError.
Object.defineProperty(window, '__BRIDGE_EVENT_PLUGIN_INTERNALS__', {
  value: Object.freeze({
    unregisterListener: function (event, eventId) {
      const listeners = window['__internal_unstable_listeners_object_id__'][event];
      window.__BRIDGE_INTERNALS__.unregisterCallback(listeners[eventId].handlerId);
    }
  })
});

// A document that the engine brings back from its back/forward cache (Back or
// Forward; `pageshow` with `persisted` true) still holds its listener records
// and handlers, but the host set its listeners aside when the document was
// left. Every record whose handler is still registered is asked back from the
// host with its event, id and handler id; records of listeners the page
// unlistened are not. The built-ins are taken now, at document start, so page
// code that later replaces them (the event's `persisted` getter, Reflect,
// Map.prototype.has, Promise.prototype.then, console) changes nothing here;
// the listener is the first of the window's capture listeners.
(function () {
  'use strict';
  const internals = window.__BRIDGE_INTERNALS__;
  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call);
  const addEventListener = uncurryThis(EventTarget.prototype.addEventListener);
  const persisted = uncurryThis(Object.getOwnPropertyDescriptor(PageTransitionEvent.prototype, 'persisted').get);
  const ownKeys = Reflect.ownKeys;
  const MapPrototypeHas = uncurryThis(Map.prototype.has);
  const PromisePrototypeThen = uncurryThis(Promise.prototype.then);
  const consoleError = uncurryThis(console.error);
  const theConsole = console;
  const NumberFunction = Number;
  const callbacks = internals.callbacks;
  const invoke = internals.invoke;
  const registryKey = '__internal_unstable_listeners_object_id__';

  function reinstate(event, id, record) {
    const request = { __proto__: null, event, target: record.target, handler: record.handlerId, restore: id };
    PromisePrototypeThen(invoke('plugin:event|listen', request), undefined, (error) => {
      consoleError(theConsole, '[BRIDGE] The listener ' + id + ' of ' + event + ' was not given back: ' + error);
    });
  }

  addEventListener(window, 'pageshow', (pageEvent) => {
    if (!persisted(pageEvent)) return;
    const registry = window[registryKey];
    if (registry === undefined || registry === null) return;
    const events = ownKeys(registry);
    for (let e = 0; e < events.length; e++) {
      const event = events[e];
      if (typeof event !== 'string') continue;
      const listeners = registry[event];
      if (listeners === undefined || listeners === null) continue;
      const ids = ownKeys(listeners);
      for (let i = 0; i < ids.length; i++) {
        if (typeof ids[i] !== 'string') continue;
        const record = listeners[ids[i]];
        if (record === undefined || record === null || !MapPrototypeHas(callbacks, record.handlerId)) continue;
        reinstate(event, NumberFunction(ids[i]), record);
      }
    }
  }, true);
})();
