// Event handling shared by the window, web view and web view window objects.
// Two names never travel through the host: `bridge://created` and
// `bridge://error`, which an object raises on itself when its creation command
// succeeds or fails. Listeners of those two live in the object's own table;
// every other name goes through the event module with the object as target.
import { PhysicalPosition } from './dpi.js';
import {
  BridgeEvent,
  emit as emitEvent,
  emitTo as emitEventTo,
  listen as listenEvent,
  once as onceEvent
} from './event.js';

const LOCAL_EVENTS = ['bridge://created', 'bridge://error'];

function isLocal(event) {
  return LOCAL_EVENTS.includes(event);
}

function addLocal(object, event, handler, once) {
  const list = object.listeners[event] || (object.listeners[event] = []);
  const remove = () => {
    const at = list.indexOf(entry);
    if (at >= 0) list.splice(at, 1);
  };
  const entry = once
    ? (eventData) => {
        remove();
        handler(eventData);
      }
    : handler;
  list.push(entry);
  return remove;
}

function emitLocal(object, event, payload) {
  for (const handler of (object.listeners[event] || []).slice()) handler({ event, id: -1, payload });
}

export function newListenerTable() {
  return Object.create(null);
}

export async function listenOn(object, kind, event, handler) {
  if (isLocal(event)) return addLocal(object, event, handler, false);
  return listenEvent(event, handler, { target: { kind, label: object.label } });
}

export async function onceOn(object, kind, event, handler) {
  if (isLocal(event)) return addLocal(object, event, handler, true);
  return onceEvent(event, handler, { target: { kind, label: object.label } });
}

export async function emitFrom(object, event, payload) {
  if (isLocal(event)) return emitLocal(object, event, payload);
  return emitEvent(event, payload);
}

export async function emitToFrom(object, target, event, payload) {
  if (isLocal(event)) return emitLocal(object, event, payload);
  return emitEventTo(target, event, payload);
}

// Raises `bridge://created` or `bridge://error` on the object once its
// creation command settles.
export function announceCreation(object, creation) {
  creation.then(
    () => emitLocal(object, 'bridge://created', undefined),
    (error) => emitLocal(object, 'bridge://error', error)
  );
}

// The label of a parent given as a label or as a window object.
export function parentLabel(parent) {
  if (typeof parent === 'string') return parent;
  return parent ? parent.label : undefined;
}

// The drag-and-drop events of a window or web view as one handler: enter, over,
// drop and leave, with physical positions.
export async function listenDragDrop(object, handler) {
  const position = (payload) => new PhysicalPosition(payload.position);
  const relay = (event, shape) =>
    object.listen(event, (eventData) => handler(Object.assign({}, eventData, { payload: shape(eventData.payload) })));
  const unlisteners = [
    await relay(BridgeEvent.DRAG_ENTER, (p) => ({ type: 'enter', paths: p.paths, position: position(p) })),
    await relay(BridgeEvent.DRAG_OVER, (p) => ({ type: 'over', position: position(p) })),
    await relay(BridgeEvent.DRAG_DROP, (p) => ({ type: 'drop', paths: p.paths, position: position(p) })),
    await relay(BridgeEvent.DRAG_LEAVE, () => ({ type: 'leave' }))
  ];
  return () => {
    for (const unlisten of unlisteners) unlisten();
  };
}
