// A window together with the web view of the same label. Its methods are the
// window's and the web view's: where both have one of a name (setSize, close,
// hide, ...), the window's is the one it gets.
import { invoke } from './core.js';
import { announceCreation, listenOn, newListenerTable, onceOn, parentLabel } from './localEvents.js';
import { Webview } from './webview.js';
import { Window } from './window.js';

export function getCurrentWebviewWindow() {
  return new WebviewWindow(window.__BRIDGE_INTERNALS__.metadata.currentWebview.label, { skip: true });
}

export async function getAllWebviewWindows() {
  const labels = await invoke('plugin:window|get_all_windows');
  return labels.map((label) => new WebviewWindow(label, { skip: true }));
}

export class WebviewWindow {
  constructor(label, options = {}) {
    this.label = label;
    this.listeners = newListenerTable();
    const settings = options || {};
    if (!settings.skip) {
      const created = Object.assign({}, settings, { label, parent: parentLabel(settings.parent) });
      announceCreation(this, invoke('plugin:webview|create_webview_window', { options: created }));
    }
  }

  static async getByLabel(label) {
    return (await getAllWebviewWindows()).find((w) => w.label === label) || null;
  }

  static getCurrent() {
    return getCurrentWebviewWindow();
  }

  static async getAll() {
    return getAllWebviewWindows();
  }

  async listen(event, handler) {
    return listenOn(this, 'WebviewWindow', event, handler);
  }

  async once(event, handler) {
    return onceOn(this, 'WebviewWindow', event, handler);
  }

  async setBackgroundColor(color) {
    await invoke('plugin:window|set_background_color', { color });
    return invoke('plugin:webview|set_webview_background_color', { color });
  }
}

for (const base of [Window, Webview]) {
  for (const name of Object.getOwnPropertyNames(base.prototype)) {
    if (Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) continue;
    Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(base.prototype, name));
  }
}
