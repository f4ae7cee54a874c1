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
