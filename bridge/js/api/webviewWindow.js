// A window together with the web view of the same label. Its methods are the
// window's and the web view's: where both have one of a name (setSize, close,
// hide, ...), the window's is the one it gets.
import { invoke } from './core.js';
import { addLabelledMembers, setUpLabelled } from './labelled.js';
import { parentLabel } from './localEvents.js';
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
    setUpLabelled(this, label, options, (settings) => {
      const created = Object.assign({}, settings, { label, parent: parentLabel(settings.parent) });
      return invoke('plugin:webview|create_webview_window', { options: created });
    });
  }

  async setBackgroundColor(color) {
    await invoke('plugin:window|set_background_color', { color });
    return invoke('plugin:webview|set_webview_background_color', { color });
  }
}

addLabelledMembers(WebviewWindow, 'WebviewWindow', getCurrentWebviewWindow, getAllWebviewWindows);

for (const base of [Window, Webview]) {
  for (const name of Object.getOwnPropertyNames(base.prototype)) {
    if (Object.prototype.hasOwnProperty.call(WebviewWindow.prototype, name)) continue;
    Object.defineProperty(WebviewWindow.prototype, name, Object.getOwnPropertyDescriptor(base.prototype, name));
  }
}
