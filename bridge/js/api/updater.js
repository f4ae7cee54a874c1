// The updater's page module: check for an update, then download and install
// it, with progress messages on a channel.
import { Channel, invoke, Resource } from './core.js';

// Taken when the script runs, before page scripts could replace it.
const HeadersClass = window.Headers;

// Headers given in any form the browser's Headers accepts become [name, value]
// pairs (lower-case names, repeated names merged), written back into the
// caller's options.
function convertHeaders(options) {
  if (options && options.headers) options.headers = Array.from(new HeadersClass(options.headers).entries());
}

export class Update extends Resource {
  constructor(metadata) {
    super(metadata.rid);
    this.available = true;
    this.currentVersion = metadata.currentVersion;
    this.version = metadata.version;
    this.date = metadata.date;
    this.body = metadata.body;
    this.rawJson = metadata.rawJson;
    this.downloadedBytes = undefined;
  }

  async download(onEvent, options) {
    convertHeaders(options);
    const channel = new Channel();
    if (onEvent) channel.onmessage = onEvent;
    const rid = await invoke('plugin:updater|download', Object.assign({ onEvent: channel, rid: this.rid }, options));
    this.downloadedBytes = new Resource(rid);
  }

  async install() {
    if (!this.downloadedBytes) throw new Error('Update.install called before Update.download');
    await invoke('plugin:updater|install', { updateRid: this.rid, bytesRid: this.downloadedBytes.rid });
    this.downloadedBytes = undefined;
  }

  async downloadAndInstall(onEvent, options) {
    convertHeaders(options);
    const channel = new Channel();
    if (onEvent) channel.onmessage = onEvent;
    await invoke('plugin:updater|download_and_install', Object.assign({ onEvent: channel, rid: this.rid }, options));
  }

  async close() {
    if (this.downloadedBytes) {
      await this.downloadedBytes.close();
      this.downloadedBytes = undefined;
    }
    await super.close();
  }
}

export async function check(options) {
  convertHeaders(options);
  const metadata = await invoke('plugin:updater|check', Object.assign({}, options));
  return metadata ? new Update(metadata) : null;
}
