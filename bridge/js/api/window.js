// Windows, monitors and the cursor. A Window object names a window by its
// label; its methods send `plugin:window|<method in snake case>` with the label
// and, for methods that take one, the value.
import { invoke } from './core.js';
import { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size } from './dpi.js';
import { BridgeEvent } from './event.js';
import { transformImage } from './image.js';
import { addLabelledMembers, setUpLabelled } from './labelled.js';
import { listenDragDrop, parentLabel } from './localEvents.js';

export { LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize };

export const UserAttentionType = Object.freeze({ Critical: 1, Informational: 2 });

export const ProgressBarStatus = Object.freeze({
  None: 'none',
  Normal: 'normal',
  Indeterminate: 'indeterminate',
  Paused: 'paused',
  Error: 'error'
});

export const Effect = Object.freeze({
  AppearanceBased: 'appearanceBased',
  Light: 'light',
  Dark: 'dark',
  MediumLight: 'mediumLight',
  UltraDark: 'ultraDark',
  Titlebar: 'titlebar',
  Selection: 'selection',
  Menu: 'menu',
  Popover: 'popover',
  Sidebar: 'sidebar',
  HeaderView: 'headerView',
  Sheet: 'sheet',
  WindowBackground: 'windowBackground',
  HudWindow: 'hudWindow',
  FullScreenUI: 'fullScreenUI',
  Tooltip: 'tooltip',
  ContentBackground: 'contentBackground',
  UnderWindowBackground: 'underWindowBackground',
  UnderPageBackground: 'underPageBackground',
  Mica: 'mica',
  Blur: 'blur',
  Acrylic: 'acrylic',
  Tabbed: 'tabbed',
  TabbedDark: 'tabbedDark',
  TabbedLight: 'tabbedLight'
});

export const EffectState = Object.freeze({
  FollowsWindowActiveState: 'followsWindowActiveState',
  Active: 'active',
  Inactive: 'inactive'
});

// What a close-requested handler receives; unless it calls preventDefault, the
// window is destroyed once the handler returns.
export class CloseRequestedEvent {
  #prevented = false;

  constructor(eventData) {
    this.event = eventData.event;
    this.id = eventData.id;
  }

  preventDefault() {
    this.#prevented = true;
  }

  isPreventDefault() {
    return this.#prevented;
  }
}

function monitorFromReply(monitor) {
  if (monitor === null || monitor === undefined) return null;
  return {
    name: monitor.name,
    scaleFactor: monitor.scaleFactor,
    position: new PhysicalPosition(monitor.position),
    size: new PhysicalSize(monitor.size),
    workArea: {
      position: new PhysicalPosition(monitor.workArea.position),
      size: new PhysicalSize(monitor.workArea.size)
    }
  };
}

export function getCurrentWindow() {
  return new Window(window.__BRIDGE_INTERNALS__.metadata.currentWindow.label, { skip: true });
}

export async function getAllWindows() {
  const labels = await invoke('plugin:window|get_all_windows');
  return labels.map((label) => new Window(label, { skip: true }));
}

export async function currentMonitor() {
  return monitorFromReply(await invoke('plugin:window|current_monitor'));
}

export async function primaryMonitor() {
  return monitorFromReply(await invoke('plugin:window|primary_monitor'));
}

export async function monitorFromPoint(x, y) {
  return monitorFromReply(await invoke('plugin:window|monitor_from_point', { x, y }));
}

export async function availableMonitors() {
  const monitors = await invoke('plugin:window|available_monitors');
  return monitors.map(monitorFromReply);
}

export async function cursorPosition() {
  return new PhysicalPosition(await invoke('plugin:window|cursor_position'));
}

function snakeCase(name) {
  return name.replace(/[A-Z]/g, (letter) => '_' + letter.toLowerCase());
}

function windowCommand(method) {
  return 'plugin:window|' + snakeCase(method);
}

export class Window {
  constructor(label, options = {}) {
    setUpLabelled(this, label, options, (settings) => {
      const created = Object.assign({}, settings, { label, parent: parentLabel(settings.parent) });
      return invoke('plugin:window|create', { options: created });
    });
  }

  static async getFocusedWindow() {
    for (const w of await getAllWindows()) {
      if (await w.isFocused()) return w;
    }
    return null;
  }

  // Events

  async onResized(handler) {
    return this.listen(BridgeEvent.WINDOW_RESIZED, (eventData) => {
      eventData.payload = new PhysicalSize(eventData.payload);
      handler(eventData);
    });
  }

  async onMoved(handler) {
    return this.listen(BridgeEvent.WINDOW_MOVED, (eventData) => {
      eventData.payload = new PhysicalPosition(eventData.payload);
      handler(eventData);
    });
  }

  async onCloseRequested(handler) {
    return this.listen(BridgeEvent.WINDOW_CLOSE_REQUESTED, async (eventData) => {
      const request = new CloseRequestedEvent(eventData);
      await handler(request);
      if (!request.isPreventDefault()) await this.destroy();
    });
  }

  async onDragDropEvent(handler) {
    return listenDragDrop(this, handler);
  }

  async onFocusChanged(handler) {
    const unlistenFocus = await this.listen(BridgeEvent.WINDOW_FOCUS, (eventData) =>
      handler(Object.assign({}, eventData, { payload: true }))
    );
    const unlistenBlur = await this.listen(BridgeEvent.WINDOW_BLUR, (eventData) =>
      handler(Object.assign({}, eventData, { payload: false }))
    );
    return () => {
      unlistenFocus();
      unlistenBlur();
    };
  }

  async onScaleChanged(handler) {
    return this.listen(BridgeEvent.WINDOW_SCALE_FACTOR_CHANGED, handler);
  }

  async onThemeChanged(handler) {
    return this.listen(BridgeEvent.WINDOW_THEME_CHANGED, handler);
  }

  // Commands whose replies become page values

  async innerPosition() {
    return new PhysicalPosition(await invoke('plugin:window|inner_position', { label: this.label }));
  }

  async outerPosition() {
    return new PhysicalPosition(await invoke('plugin:window|outer_position', { label: this.label }));
  }

  async innerSize() {
    return new PhysicalSize(await invoke('plugin:window|inner_size', { label: this.label }));
  }

  async outerSize() {
    return new PhysicalSize(await invoke('plugin:window|outer_size', { label: this.label }));
  }

  // Commands whose values are shaped here

  async clearEffects() {
    return invoke('plugin:window|set_effects', { label: this.label, value: null });
  }

  async setSize(size) {
    return invoke('plugin:window|set_size', { label: this.label, value: asSize(size) });
  }

  async setMinSize(size) {
    return invoke('plugin:window|set_min_size', { label: this.label, value: size ? asSize(size) : null });
  }

  async setMaxSize(size) {
    return invoke('plugin:window|set_max_size', { label: this.label, value: size ? asSize(size) : null });
  }

  async setSizeConstraints(constraints) {
    const logical = (value) => (value === null || value === undefined ? null : { Logical: value });
    const c = constraints || {};
    const value = {
      minWidth: logical(c.minWidth),
      minHeight: logical(c.minHeight),
      maxWidth: logical(c.maxWidth),
      maxHeight: logical(c.maxHeight)
    };
    return invoke('plugin:window|set_size_constraints', { label: this.label, value });
  }

  async setPosition(position) {
    return invoke('plugin:window|set_position', { label: this.label, value: asPosition(position) });
  }

  async setCursorPosition(position) {
    return invoke('plugin:window|set_cursor_position', { label: this.label, value: asPosition(position) });
  }

  async requestUserAttention(requestType) {
    let value = null;
    if (requestType === UserAttentionType.Critical) value = { type: 'Critical' };
    else if (requestType === UserAttentionType.Informational) value = { type: 'Informational' };
    return invoke('plugin:window|request_user_attention', { label: this.label, value });
  }

  async setIcon(icon) {
    return invoke('plugin:window|set_icon', { label: this.label, value: transformImage(icon) });
  }

  async setOverlayIcon(icon) {
    const args = { label: this.label };
    if (icon !== null && icon !== undefined) args.value = transformImage(icon);
    return invoke('plugin:window|set_overlay_icon', args);
  }

  async setBackgroundColor(color) {
    return invoke('plugin:window|set_background_color', { color });
  }
}

function asSize(size) {
  return size instanceof Size ? size : new Size(size);
}

function asPosition(position) {
  return position instanceof Position ? position : new Position(position);
}

// The commands that send the label alone, and those that send the label and one value.
const LABEL_ONLY = [
  'scaleFactor', 'isFullscreen', 'isMinimized', 'isMaximized', 'isFocused', 'isDecorated', 'isResizable',
  'isMaximizable', 'isMinimizable', 'isClosable', 'isVisible', 'title', 'theme', 'isAlwaysOnTop', 'center',
  'isEnabled', 'maximize', 'unmaximize', 'toggleMaximize', 'minimize', 'unminimize', 'show', 'hide', 'close',
  'destroy', 'setFocus', 'startDragging'
];
const LABEL_AND_VALUE = [
  'setResizable', 'setEnabled', 'setMaximizable', 'setMinimizable', 'setClosable', 'setTitle', 'setDecorations',
  'setShadow', 'setEffects', 'setAlwaysOnTop', 'setAlwaysOnBottom', 'setContentProtected', 'setFullscreen',
  'setSimpleFullscreen', 'setFocusable', 'setSkipTaskbar', 'setCursorGrab', 'setCursorVisible', 'setCursorIcon',
  'setIgnoreCursorEvents', 'startResizeDragging', 'setBadgeCount', 'setBadgeLabel', 'setProgressBar',
  'setVisibleOnAllWorkspaces', 'setTitleBarStyle', 'setTheme'
];

function defineMethod(name, method) {
  Object.defineProperty(Window.prototype, name, { value: method, writable: true, configurable: true });
}

for (const name of LABEL_ONLY) {
  const cmd = windowCommand(name);
  defineMethod(name, {
    async [name]() {
      return invoke(cmd, { label: this.label });
    }
  }[name]);
}

for (const name of LABEL_AND_VALUE) {
  const cmd = windowCommand(name);
  defineMethod(name, {
    async [name](value) {
      return invoke(cmd, { label: this.label, value });
    }
  }[name]);
}

addLabelledMembers(Window, 'Window', getCurrentWindow, getAllWindows);
