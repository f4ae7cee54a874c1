// Images held by the host. Every API that takes an image passes it through
// transformImage: an Image travels as its resource id, a string as a file
// path, bytes as they are.
import { invoke, Resource } from './core.js';

export class Image extends Resource {
  static async new(rgba, width, height) {
    return new Image(await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height }));
  }

  static async fromBytes(bytes) {
    return new Image(await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) }));
  }

  static async fromPath(path) {
    return new Image(await invoke('plugin:image|from_path', { path }));
  }

  async rgba() {
    return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
  }

  async size() {
    return invoke('plugin:image|size', { rid: this.rid });
  }
}

export function transformImage(image) {
  if (image === null || image === undefined) return null;
  if (typeof image === 'string') return image;
  if (image instanceof Image) return image.rid;
  return image;
}
