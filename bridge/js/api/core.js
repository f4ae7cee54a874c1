// The core module: command calls, callbacks, ordered channels, plugin
// listeners and the base class of host objects that pages hold by id.
// Everything here goes through the internals object, which the bootstrap
// scripts set up before this library runs.

const internals = () => window.__BRIDGE_INTERNALS__;

// The name of the method through which page values serialise themselves for a
// command payload (the payload encoder calls it).
export const SERIALIZE_TO_IPC_FN = '__BRIDGE_TO_IPC_KEY__';

export function transformCallback(callback, once = false) {
  return internals().transformCallback(callback, once);
}

export async function invoke(cmd, args = {}, options) {
  return internals().invoke(cmd, args, options);
}

export function convertFileSrc(filePath, protocol = 'asset') {
  return internals().convertFileSrc(filePath, protocol);
}

export function isBridge() {
  return !!globalThis.isBridge;
}

// An ordered message channel from the host. Messages carry their index; they
// reach `onmessage` in index order whatever order they arrive in. The end
// marker carries the number of messages sent: once every message before it has
// been handed on, the channel's callback is unregistered.
export class Channel {
  #onmessage = () => {};
  #nextIndex = 0;
  #pending = [];
  #endIndex = undefined;

  constructor(onmessage) {
    if (typeof onmessage === 'function') this.#onmessage = onmessage;
    this.id = transformCallback((raw) => this.#receive(raw));
  }

  #receive(raw) {
    if (raw === null || typeof raw !== 'object' || !('index' in raw)) return;
    const index = raw.index;
    if ('end' in raw) {
      if (index === this.#nextIndex) this.cleanupCallback();
      else this.#endIndex = index;
      return;
    }
    if (index !== this.#nextIndex) {
      this.#pending[index] = raw.message;
      return;
    }
    this.#onmessage(raw.message);
    this.#nextIndex += 1;
    while (this.#nextIndex in this.#pending) {
      const message = this.#pending[this.#nextIndex];
      delete this.#pending[this.#nextIndex];
      this.#onmessage(message);
      this.#nextIndex += 1;
    }
    if (this.#nextIndex === this.#endIndex) this.cleanupCallback();
  }

  cleanupCallback() {
    internals().unregisterCallback(this.id);
  }

  set onmessage(handler) {
    this.#onmessage = handler;
  }

  get onmessage() {
    return this.#onmessage;
  }

  [SERIALIZE_TO_IPC_FN]() {
    return `__CHANNEL__:${this.id}`;
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// A listener registered with a plugin through addPluginListener.
export class PluginListener {
  constructor(plugin, event, channelId) {
    this.plugin = plugin;
    this.event = event;
    this.channelId = channelId;
  }

  async unregister() {
    return invoke(`plugin:${this.plugin}|remove_listener`, { event: this.event, channelId: this.channelId });
  }
}

// Registers `callback` for a plugin's event. Plugins name the registering
// command in one of two ways; the second is tried when the first fails.
export async function addPluginListener(plugin, event, callback) {
  const handler = new Channel(callback);
  try {
    await invoke(`plugin:${plugin}|register_listener`, { event, handler });
  } catch {
    await invoke(`plugin:${plugin}|registerListener`, { event, handler });
  }
  return new PluginListener(plugin, event, handler.id);
}

export async function checkPermissions(plugin) {
  return invoke(`plugin:${plugin}|check_permissions`);
}

export async function requestPermissions(plugin) {
  return invoke(`plugin:${plugin}|request_permissions`);
}

// A host object held by id; `close` releases it on the host.
export class Resource {
  #rid;

  constructor(rid) {
    this.#rid = rid;
  }

  get rid() {
    return this.#rid;
  }

  async close() {
    return invoke('plugin:resources|close', { rid: this.rid });
  }
}
