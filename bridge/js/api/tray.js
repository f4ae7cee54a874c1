// Tray icons. This system runs no tray family, so the host answers every tray
// command as not found; the class still sends what a tray family would read.
import { Channel, invoke, Resource } from './core.js';
import { transformImage } from './image.js';

function menuPair(menu) {
  return menu ? [menu.rid, menu.kind] : null;
}

export class TrayIcon extends Resource {
  #id;

  constructor(rid, id) {
    super(rid);
    this.#id = id;
  }

  get id() {
    return this.#id;
  }

  static async getById(id) {
    const rid = await invoke('plugin:tray|get_by_id', { id });
    return rid === null || rid === undefined ? null : new TrayIcon(rid, id);
  }

  static async removeById(id) {
    return invoke('plugin:tray|remove_by_id', { id });
  }

  static async new(options) {
    const handler = new Channel();
    const converted = Object.assign({}, options);
    if (typeof converted.action === 'function') handler.onmessage = converted.action;
    delete converted.action;
    if ('menu' in converted) converted.menu = menuPair(converted.menu);
    if ('icon' in converted) converted.icon = transformImage(converted.icon);
    const [rid, id] = await invoke('plugin:tray|new', { options: converted, handler });
    return new TrayIcon(rid, id);
  }

  async setIcon(icon) {
    return invoke('plugin:tray|set_icon', { rid: this.rid, icon: transformImage(icon) });
  }

  async setMenu(menu) {
    return invoke('plugin:tray|set_menu', { rid: this.rid, menu: menuPair(menu) });
  }

  async setTooltip(tooltip) {
    return invoke('plugin:tray|set_tooltip', { rid: this.rid, tooltip });
  }

  async setTitle(title) {
    return invoke('plugin:tray|set_title', { rid: this.rid, title });
  }

  async setVisible(visible) {
    return invoke('plugin:tray|set_visible', { rid: this.rid, visible });
  }

  async setTempDirPath(path) {
    return invoke('plugin:tray|set_temp_dir_path', { rid: this.rid, path });
  }

  async setIconAsTemplate(asTemplate) {
    return invoke('plugin:tray|set_icon_as_template', { rid: this.rid, asTemplate });
  }

  async setMenuOnLeftClick(onLeft) {
    return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
  }

  async setShowMenuOnLeftClick(onLeft) {
    return invoke('plugin:tray|set_show_menu_on_left_click', { rid: this.rid, onLeft });
  }
}
