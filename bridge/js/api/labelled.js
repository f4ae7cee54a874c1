// What Window, Webview and WebviewWindow objects share: each names its window
// or web view by a label, may ask for it to be created, is found among all of
// its kind, and listens and emits as that window or web view.
import { announceCreation, emitFrom, emitToFrom, listenOn, newListenerTable, onceOn } from './localEvents.js';

// Gives `object` its label and listener table; unless `options.skip` is set,
// `create(settings)` sends the creation request, whose outcome is announced to
// the object's listeners.
export function setUpLabelled(object, label, options, create) {
  object.label = label;
  object.listeners = newListenerTable();
  const settings = options || {};
  if (!settings.skip) announceCreation(object, create(settings));
}

// Emitting does not depend on the kind: every class gets these same
// functions (so a WebviewWindow's are its Window's).
const EMITTING = {
  async emit(event, payload) {
    return emitFrom(this, event, payload);
  },
  async emitTo(target, event, payload) {
    return emitToFrom(this, target, event, payload);
  }
};

// Adds to `cls` the static look-ups (getByLabel, getCurrent and getAll, from
// `current()` and `all()`) and the event methods, listening as `kind`. They
// are defined as class members are: writable, configurable, not enumerable.
export function addLabelledMembers(cls, kind, current, all) {
  define(cls, {
    async getByLabel(label) {
      return (await all()).find((w) => w.label === label) || null;
    },
    getCurrent() {
      return current();
    },
    async getAll() {
      return all();
    }
  });
  define(cls.prototype, {
    async listen(event, handler) {
      return listenOn(this, kind, event, handler);
    },
    async once(event, handler) {
      return onceOn(this, kind, event, handler);
    }
  });
  define(cls.prototype, EMITTING);
}

function define(target, members) {
  for (const name of Object.keys(members)) {
    Object.defineProperty(target, name, { value: members[name], writable: true, configurable: true, enumerable: false });
  }
}
