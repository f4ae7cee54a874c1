// Records one page listener, evaluated by the host when `listen` succeeds:
// window.__internal_unstable_listeners_object_id__[event][id] holds the
// listener's target and the id of its handler callback. The containers have
// no prototype, so any valid event name (even `__proto__`) is a plain key;
// the record is configurable and not writable.
(function () {
  const registryKey = '__internal_unstable_listeners_object_id__';
  if (window[registryKey] === undefined) {
    Object.defineProperty(window, registryKey, { value: Object.create(null) });
  }
  const registry = window[registryKey];
  const event = __TEMPLATE_event__;
  if (registry[event] === undefined) {
    Object.defineProperty(registry, event, { value: Object.create(null) });
  }
  Object.defineProperty(registry[event], __TEMPLATE_event_id__, {
    value: { target: __TEMPLATE_target__, handlerId: __TEMPLATE_handler_id__ },
    configurable: true
  });
})();
