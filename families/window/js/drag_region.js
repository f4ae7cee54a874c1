// The window family's page script: a press on an element marked with
// `data-bridge-drag-region` (any value but "false") moves the window, a double
// press toggles maximize. Only the pressed element itself counts, not its
// ancestors, and only the primary button. The page's own handlers never see
// the press. What the host answers is not awaited.
//
// Built-ins are taken now, before page code runs, so a page that replaces
// them later cannot turn this listener into something else.
const internals = window.__BRIDGE_INTERNALS__;
const invoke = internals.invoke;
const call = Function.prototype.call;
const uncurry = (f) => call.bind(f);
const addListener = uncurry(EventTarget.prototype.addEventListener);
const getAttribute = uncurry(Element.prototype.getAttribute);
const preventDefault = uncurry(Event.prototype.preventDefault);
const stopImmediatePropagation = uncurry(Event.prototype.stopImmediatePropagation);
const targetOf = uncurry(Object.getOwnPropertyDescriptor(Event.prototype, 'target').get);
const buttonOf = uncurry(Object.getOwnPropertyDescriptor(MouseEvent.prototype, 'button').get);
const detailOf = uncurry(Object.getOwnPropertyDescriptor(UIEvent.prototype, 'detail').get);
const ignore = () => {};
const thenOf = uncurry(Promise.prototype.then);

addListener(document, 'mousedown', (e) => {
  let value;
  try {
    value = getAttribute(targetOf(e), 'data-bridge-drag-region');
  } catch (_) {
    return;  // the target is not an element
  }
  if (value === null || value === 'false') return;
  if (buttonOf(e) !== 0) return;
  const detail = detailOf(e);
  if (detail !== 1 && detail !== 2) return;
  preventDefault(e);
  stopImmediatePropagation(e);
  const result = invoke(detail === 2 ? 'plugin:window|internal_toggle_maximize' : 'plugin:window|start_dragging');
  try { thenOf(result, ignore, ignore); } catch (_) { /* a replaced invoke may return anything */ }
});
