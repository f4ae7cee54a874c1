// Native menus and their items, held by the host. An existing object travels
// as its [rid, kind] pair; the host answers with [rid, id] for a new object
// and [rid, id, kind] for an item it hands back.
import { Channel, invoke, Resource } from './core.js';
import { Position } from './dpi.js';
import { transformImage } from './image.js';

// System icons by name (shown by macOS only).
export const NativeIcon = Object.freeze(
  Object.fromEntries(
    [
      'Add', 'Advanced', 'Bluetooth', 'Bookmarks', 'Caution', 'ColorPanel', 'ColumnView', 'Computer',
      'EnterFullScreen', 'Everyone', 'ExitFullScreen', 'FlowView', 'Folder', 'FolderBurnable', 'FolderSmart',
      'FollowLinkFreestanding', 'FontPanel', 'GoLeft', 'GoRight', 'Home', 'IChatTheater', 'IconView', 'Info',
      'InvalidDataFreestanding', 'LeftFacingTriangle', 'ListView', 'LockLocked', 'LockUnlocked', 'MenuMixedState',
      'MenuOnState', 'MobileMe', 'MultipleDocuments', 'Network', 'Path', 'PreferencesGeneral', 'QuickLook',
      'RefreshFreestanding', 'Refresh', 'Remove', 'RevealFreestanding', 'RightFacingTriangle', 'Share', 'Slideshow',
      'SmartBadge', 'StatusAvailable', 'StatusNone', 'StatusPartiallyAvailable', 'StatusUnavailable',
      'StopProgressFreestanding', 'StopProgress', 'TrashEmpty', 'TrashFull', 'User', 'UserAccounts', 'UserGroup',
      'UserGuest'
    ].map((name) => [name, name])
  )
);

// Every menu object: a host resource with its id (the text the host sends on
// activation) and its kind.
class MenuObject extends Resource {
  #id;
  #kind;

  constructor(rid, id, kind) {
    super(rid);
    this.#id = id;
    this.#kind = kind;
  }

  get id() {
    return this.#id;
  }

  get kind() {
    return this.#kind;
  }
}

function pair(item) {
  return [item.rid, item.kind];
}

// Option values as the host reads them: images through transformImage, the
// action as a channel named `handler`, nested items the same way.
function convertOptions(options) {
  if (options === null || typeof options !== 'object') return options;
  const out = Object.assign({}, options);
  delete out.action;
  if ('icon' in out) out.icon = transformImage(out.icon);
  const about = out.item !== null && typeof out.item === 'object' ? out.item.About : undefined;
  if (about !== null && typeof about === 'object' && 'icon' in about) {
    out.item = { About: Object.assign({}, about, { icon: transformImage(about.icon) }) };
  }
  if (Array.isArray(out.items)) {
    out.items = out.items.map((item) => (item instanceof MenuObject ? pair(item) : convertNested(item)));
  }
  return out;
}

function convertNested(options) {
  const out = convertOptions(options);
  if (options !== null && typeof options === 'object' && typeof options.action === 'function') {
    out.handler = new Channel(options.action);
  }
  return out;
}

async function newMenuObject(Class, kind, options) {
  const handler = new Channel();
  if (options && typeof options.action === 'function') handler.onmessage = options.action;
  const [rid, id] = await invoke('plugin:menu|new', { kind, options: convertOptions(options || {}), handler });
  return new Class(rid, id);
}

// The items of append, prepend and insert: existing objects as their pairs,
// anything else as given.
function itemsArgument(items) {
  const one = (item) => (item instanceof MenuObject ? pair(item) : item);
  return Array.isArray(items) ? items.map(one) : one(items);
}

export function itemFromKind([rid, id, kind]) {
  switch (kind) {
    case 'Submenu':
      return new Submenu(rid, id);
    case 'Predefined':
      return new PredefinedMenuItem(rid, id);
    case 'Check':
      return new CheckMenuItem(rid, id);
    case 'Icon':
      return new IconMenuItem(rid, id);
    default:
      return new MenuItem(rid, id);
  }
}

function menuFromPair(reply) {
  return reply ? new Menu(reply[0], reply[1]) : null;
}

function windowLabel(window) {
  if (window === null || window === undefined) return null;
  return typeof window === 'string' ? window : window.label;
}

// Methods shared by several classes, installed on each class that has them.
const textMethods = {
  async text() {
    return invoke('plugin:menu|text', { rid: this.rid, kind: this.kind });
  },
  async setText(text) {
    return invoke('plugin:menu|set_text', { rid: this.rid, kind: this.kind, text });
  },
  async isEnabled() {
    return invoke('plugin:menu|is_enabled', { rid: this.rid, kind: this.kind });
  },
  async setEnabled(enabled) {
    return invoke('plugin:menu|set_enabled', { rid: this.rid, kind: this.kind, enabled });
  }
};

const acceleratorMethods = {
  async setAccelerator(accelerator) {
    return invoke('plugin:menu|set_accelerator', { rid: this.rid, kind: this.kind, accelerator });
  }
};

const iconMethods = {
  async setIcon(icon) {
    return invoke('plugin:menu|set_icon', { rid: this.rid, kind: this.kind, icon: transformImage(icon) });
  }
};

const containerMethods = {
  async append(items) {
    return invoke('plugin:menu|append', { rid: this.rid, kind: this.kind, items: itemsArgument(items) });
  },
  async prepend(items) {
    return invoke('plugin:menu|prepend', { rid: this.rid, kind: this.kind, items: itemsArgument(items) });
  },
  async insert(items, position) {
    return invoke('plugin:menu|insert', { rid: this.rid, kind: this.kind, items: itemsArgument(items), position });
  },
  async remove(item) {
    return invoke('plugin:menu|remove', { rid: this.rid, kind: this.kind, item: pair(item) });
  },
  async removeAt(position) {
    const reply = await invoke('plugin:menu|remove_at', { rid: this.rid, kind: this.kind, position });
    return reply ? itemFromKind(reply) : null;
  },
  async items() {
    const reply = await invoke('plugin:menu|items', { rid: this.rid, kind: this.kind });
    return reply.map(itemFromKind);
  },
  async get(id) {
    const reply = await invoke('plugin:menu|get', { rid: this.rid, kind: this.kind, id });
    return reply ? itemFromKind(reply) : null;
  },
  async popup(at, window) {
    let position = null;
    if (at) position = at instanceof Position ? at : new Position(at);
    return invoke('plugin:menu|popup', { rid: this.rid, kind: this.kind, window: windowLabel(window), at: position });
  }
};

function install(Class, ...methodSets) {
  for (const methods of methodSets) {
    for (const name of Object.keys(methods)) {
      Object.defineProperty(Class.prototype, name, { value: methods[name], writable: true, configurable: true });
    }
  }
}

export class MenuItem extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'MenuItem');
  }

  static async new(options) {
    return newMenuObject(MenuItem, 'MenuItem', options);
  }
}
install(MenuItem, textMethods, acceleratorMethods);

export class CheckMenuItem extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'Check');
  }

  static async new(options) {
    return newMenuObject(CheckMenuItem, 'Check', options);
  }

  async isChecked() {
    return invoke('plugin:menu|is_checked', { rid: this.rid });
  }

  async setChecked(checked) {
    return invoke('plugin:menu|set_checked', { rid: this.rid, checked });
  }
}
install(CheckMenuItem, textMethods, acceleratorMethods);

export class IconMenuItem extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'Icon');
  }

  static async new(options) {
    return newMenuObject(IconMenuItem, 'Icon', options);
  }
}
install(IconMenuItem, textMethods, acceleratorMethods, iconMethods);

export class PredefinedMenuItem extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'Predefined');
  }

  static async new(options) {
    return newMenuObject(PredefinedMenuItem, 'Predefined', options);
  }
}
install(PredefinedMenuItem, textMethods);

export class Submenu extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'Submenu');
  }

  static async new(options) {
    return newMenuObject(Submenu, 'Submenu', options);
  }

  async setAsWindowsMenuForNSApp() {
    return invoke('plugin:menu|set_as_windows_menu_for_nsapp', { rid: this.rid });
  }

  async setAsHelpMenuForNSApp() {
    return invoke('plugin:menu|set_as_help_menu_for_nsapp', { rid: this.rid });
  }
}
install(Submenu, textMethods, iconMethods, containerMethods);

export class Menu extends MenuObject {
  constructor(rid, id) {
    super(rid, id, 'Menu');
  }

  static async new(options) {
    return newMenuObject(Menu, 'Menu', options);
  }

  static async default() {
    const [rid, id] = await invoke('plugin:menu|create_default');
    return new Menu(rid, id);
  }

  async setAsAppMenu() {
    return menuFromPair(await invoke('plugin:menu|set_as_app_menu', { rid: this.rid }));
  }

  async setAsWindowMenu(window) {
    return menuFromPair(await invoke('plugin:menu|set_as_window_menu', { rid: this.rid, window: windowLabel(window) }));
  }
}
install(Menu, containerMethods);
