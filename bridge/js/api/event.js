// Named events between the host and pages. A listener is a page callback the
// host knows by event id; the host evaluates a delivery script with the ids
// whose target matches an emit.
import { invoke, transformCallback } from './core.js';

export const BridgeEvent = Object.freeze({
  WINDOW_RESIZED: 'bridge://resize',
  WINDOW_MOVED: 'bridge://move',
  WINDOW_CLOSE_REQUESTED: 'bridge://close-requested',
  WINDOW_DESTROYED: 'bridge://destroyed',
  WINDOW_FOCUS: 'bridge://focus',
  WINDOW_BLUR: 'bridge://blur',
  WINDOW_SCALE_FACTOR_CHANGED: 'bridge://scale-change',
  WINDOW_THEME_CHANGED: 'bridge://theme-changed',
  WINDOW_CREATED: 'bridge://window-created',
  WEBVIEW_CREATED: 'bridge://webview-created',
  DRAG_ENTER: 'bridge://drag-enter',
  DRAG_OVER: 'bridge://drag-over',
  DRAG_DROP: 'bridge://drag-drop',
  DRAG_LEAVE: 'bridge://drag-leave'
});

// A label alone stands for any window or web view of that label.
function eventTarget(target) {
  return typeof target === 'string' ? { kind: 'AnyLabel', label: target } : target;
}

// Drops the page's callback of the listener, then the host's record of it.
async function unlisten(event, eventId) {
  window.__BRIDGE_EVENT_PLUGIN_INTERNALS__.unregisterListener(event, eventId);
  return invoke('plugin:event|unlisten', { event, eventId });
}

export async function listen(event, handler, options) {
  const target = eventTarget((options && options.target) || { kind: 'Any' });
  const eventId = await invoke('plugin:event|listen', { event, target, handler: transformCallback(handler) });
  return async () => unlisten(event, eventId);
}

export async function once(event, handler, options) {
  return listen(
    event,
    (eventData) => {
      unlisten(event, eventData.id).catch(console.error);
      handler(eventData);
    },
    options
  );
}

export async function emit(event, payload) {
  await invoke('plugin:event|emit', { event, payload });
}

export async function emitTo(target, event, payload) {
  await invoke('plugin:event|emit_to', { target: eventTarget(target), event, payload });
}
