// Marks the window as a bridge page and creates the internals object. Its
// members are added one by one with only a value, so each is read-only, hidden
// from enumeration and not configurable, while the object stays extensible.
(function () {
  Object.defineProperty(window, 'isBridge', { value: true });
  if (!Object.prototype.hasOwnProperty.call(window, '__BRIDGE_INTERNALS__')) {
    const internals = {};
    Object.defineProperty(internals, 'plugins', { value: {} });
    Object.defineProperty(window, '__BRIDGE_INTERNALS__', { value: internals });
  }
})();
