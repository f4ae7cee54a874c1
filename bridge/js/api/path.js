// Paths as the host's file system writes them. The directory functions ask the
// host for a known folder; the separator and the list delimiter are known to the
// page already (the path family's page script).
import { invoke } from './core.js';

export const BaseDirectory = Object.freeze({
  Audio: 1,
  Cache: 2,
  Config: 3,
  Data: 4,
  LocalData: 5,
  Document: 6,
  Download: 7,
  Picture: 8,
  Public: 9,
  Video: 10,
  Resource: 11,
  Temp: 12,
  AppConfig: 13,
  AppData: 14,
  AppLocalData: 15,
  AppCache: 16,
  AppLog: 17,
  Desktop: 18,
  Executable: 19,
  Font: 20,
  Home: 21,
  Runtime: 22,
  Template: 23
});

function directory(code) {
  return invoke('plugin:path|resolve_directory', { directory: code });
}

export async function audioDir() {
  return directory(BaseDirectory.Audio);
}

export async function cacheDir() {
  return directory(BaseDirectory.Cache);
}

export async function configDir() {
  return directory(BaseDirectory.Config);
}

export async function dataDir() {
  return directory(BaseDirectory.Data);
}

export async function localDataDir() {
  return directory(BaseDirectory.LocalData);
}

export async function documentDir() {
  return directory(BaseDirectory.Document);
}

export async function downloadDir() {
  return directory(BaseDirectory.Download);
}

export async function pictureDir() {
  return directory(BaseDirectory.Picture);
}

export async function publicDir() {
  return directory(BaseDirectory.Public);
}

export async function videoDir() {
  return directory(BaseDirectory.Video);
}

export async function resourceDir() {
  return directory(BaseDirectory.Resource);
}

export async function tempDir() {
  return directory(BaseDirectory.Temp);
}

export async function appConfigDir() {
  return directory(BaseDirectory.AppConfig);
}

export async function appDataDir() {
  return directory(BaseDirectory.AppData);
}

export async function appLocalDataDir() {
  return directory(BaseDirectory.AppLocalData);
}

export async function appCacheDir() {
  return directory(BaseDirectory.AppCache);
}

export async function appLogDir() {
  return directory(BaseDirectory.AppLog);
}

export async function desktopDir() {
  return directory(BaseDirectory.Desktop);
}

export async function executableDir() {
  return directory(BaseDirectory.Executable);
}

export async function fontDir() {
  return directory(BaseDirectory.Font);
}

export async function homeDir() {
  return directory(BaseDirectory.Home);
}

export async function runtimeDir() {
  return directory(BaseDirectory.Runtime);
}

export async function templateDir() {
  return directory(BaseDirectory.Template);
}

// A path inside the application's resource folder.
export async function resolveResource(path) {
  return invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path });
}

export async function normalize(path) {
  return invoke('plugin:path|normalize', { path });
}

export async function join(...paths) {
  return invoke('plugin:path|join', { paths });
}

export async function resolve(...paths) {
  return invoke('plugin:path|resolve', { paths });
}

export async function dirname(path) {
  return invoke('plugin:path|dirname', { path });
}

export async function extname(path) {
  return invoke('plugin:path|extname', { path });
}

export async function basename(path, ext) {
  return invoke('plugin:path|basename', { path, ext });
}

export async function isAbsolute(path) {
  return invoke('plugin:path|is_absolute', { path });
}

export function sep() {
  return window.__BRIDGE_INTERNALS__.plugins.path.sep;
}

export function delimiter() {
  return window.__BRIDGE_INTERNALS__.plugins.path.delimiter;
}
