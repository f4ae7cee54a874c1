// The application: its identity, visibility, theme and data stores.
import { addPluginListener, invoke } from './core.js';
import { Image } from './image.js';

export const BundleType = Object.freeze({
  Nsis: 'nsis',
  Msi: 'msi',
  Deb: 'deb',
  Rpm: 'rpm',
  AppImage: 'appimage',
  App: 'app'
});

export async function getVersion() {
  return invoke('plugin:app|version');
}

export async function getName() {
  return invoke('plugin:app|name');
}

export async function getBridgeVersion() {
  return invoke('plugin:app|bridge_version');
}

export async function getIdentifier() {
  return invoke('plugin:app|identifier');
}

export async function show() {
  return invoke('plugin:app|app_show');
}

export async function hide() {
  return invoke('plugin:app|app_hide');
}

export async function fetchDataStoreIdentifiers() {
  return invoke('plugin:app|fetch_data_store_identifiers');
}

export async function removeDataStore(uuid) {
  return invoke('plugin:app|remove_data_store', { uuid });
}

export async function defaultWindowIcon() {
  const rid = await invoke('plugin:app|default_window_icon');
  return rid === null || rid === undefined ? null : new Image(rid);
}

export async function setTheme(theme) {
  return invoke('plugin:app|set_app_theme', { theme });
}

export async function setDockVisibility(visible) {
  return invoke('plugin:app|set_dock_visibility', { visible });
}

export async function getBundleType() {
  return invoke('plugin:app|bundle_type');
}

export async function onBackButtonPress(handler) {
  return addPluginListener('app', 'back-button', handler);
}
