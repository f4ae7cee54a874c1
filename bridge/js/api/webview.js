// Web views inside windows. A Webview object names a web view by its label and
// knows the window that holds it.
import { invoke } from './core.js';
import { PhysicalPosition, PhysicalSize, Position, Size } from './dpi.js';
import {
  announceCreation,
  emitFrom,
  emitToFrom,
  listenDragDrop,
  listenOn,
  newListenerTable,
  onceOn
} from './localEvents.js';
import { Window } from './window.js';

function skipped(label) {
  return new Window(label, { skip: true });
}

export function getCurrentWebview() {
  const metadata = window.__BRIDGE_INTERNALS__.metadata;
  return new Webview(skipped(metadata.currentWindow.label), metadata.currentWebview.label, { skip: true });
}

export async function getAllWebviews() {
  const webviews = await invoke('plugin:webview|get_all_webviews');
  return webviews.map((w) => new Webview(skipped(w.windowLabel), w.label, { skip: true }));
}

export class Webview {
  constructor(window, label, options = {}) {
    this.window = window;
    this.label = label;
    this.listeners = newListenerTable();
    const settings = options || {};
    if (!settings.skip) {
      const created = Object.assign({}, settings, { label });
      announceCreation(this, invoke('plugin:webview|create_webview', { windowLabel: window.label, options: created }));
    }
  }

  static async getByLabel(label) {
    return (await getAllWebviews()).find((w) => w.label === label) || null;
  }

  static getCurrent() {
    return getCurrentWebview();
  }

  static async getAll() {
    return getAllWebviews();
  }

  async listen(event, handler) {
    return listenOn(this, 'Webview', event, handler);
  }

  async once(event, handler) {
    return onceOn(this, 'Webview', event, handler);
  }

  async emit(event, payload) {
    return emitFrom(this, event, payload);
  }

  async emitTo(target, event, payload) {
    return emitToFrom(this, target, event, payload);
  }

  async onDragDropEvent(handler) {
    return listenDragDrop(this, handler);
  }

  async position() {
    return new PhysicalPosition(await invoke('plugin:webview|webview_position', { label: this.label }));
  }

  async size() {
    return new PhysicalSize(await invoke('plugin:webview|webview_size', { label: this.label }));
  }

  async close() {
    return invoke('plugin:webview|webview_close', { label: this.label });
  }

  async setSize(size) {
    const value = size instanceof Size ? size : new Size(size);
    return invoke('plugin:webview|set_webview_size', { label: this.label, value });
  }

  async setPosition(position) {
    const value = position instanceof Position ? position : new Position(position);
    return invoke('plugin:webview|set_webview_position', { label: this.label, value });
  }

  async setFocus() {
    return invoke('plugin:webview|set_webview_focus', { label: this.label });
  }

  async setAutoResize(autoResize) {
    return invoke('plugin:webview|set_webview_auto_resize', { label: this.label, value: autoResize });
  }

  async hide() {
    return invoke('plugin:webview|webview_hide', { label: this.label });
  }

  async show() {
    return invoke('plugin:webview|webview_show', { label: this.label });
  }

  async setZoom(scaleFactor) {
    return invoke('plugin:webview|set_webview_zoom', { label: this.label, value: scaleFactor });
  }

  async reparent(window) {
    const label = typeof window === 'string' ? window : window.label;
    return invoke('plugin:webview|reparent', { label: this.label, window: label });
  }

  async clearAllBrowsingData() {
    return invoke('plugin:webview|clear_all_browsing_data');
  }

  async setBackgroundColor(color) {
    return invoke('plugin:webview|set_webview_background_color', { color });
  }
}
