// Web views inside windows. A Webview object names a web view by its label and
// knows the window that holds it.
import { invoke } from './core.js';
import { PhysicalPosition, PhysicalSize, Position, Size } from './dpi.js';
import { addLabelledMembers, setUpLabelled } from './labelled.js';
import { listenDragDrop } from './localEvents.js';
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
    setUpLabelled(this, label, options, (settings) => {
      const created = Object.assign({}, settings, { label });
      return invoke('plugin:webview|create_webview', { windowLabel: window.label, options: created });
    });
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

addLabelledMembers(Webview, 'Webview', getCurrentWebview, getAllWebviews);
