// The link plugin's page module. `open` hands an address to the host's link
// opener; the process classes send the plugin's other commands, which no page
// of this application is granted.
import { Channel, invoke } from './core.js';

export async function open(path, openWith) {
  await invoke('plugin:shell|open', { path, with: openWith });
}

// A small event emitter: listeners per event name, called in order.
export class EventEmitter {
  #listeners = Object.create(null);

  #list(event) {
    return this.#listeners[event] || (this.#listeners[event] = []);
  }

  on(event, listener) {
    this.#list(event).push(listener);
    return this;
  }

  addListener(event, listener) {
    return this.on(event, listener);
  }

  once(event, listener) {
    const wrapper = (arg) => {
      this.off(event, wrapper);
      listener(arg);
    };
    return this.on(event, wrapper);
  }

  prependListener(event, listener) {
    this.#list(event).unshift(listener);
    return this;
  }

  prependOnceListener(event, listener) {
    const wrapper = (arg) => {
      this.off(event, wrapper);
      listener(arg);
    };
    return this.prependListener(event, wrapper);
  }

  off(event, listener) {
    const list = this.#list(event);
    const at = list.indexOf(listener);
    if (at >= 0) list.splice(at, 1);
    return this;
  }

  removeListener(event, listener) {
    return this.off(event, listener);
  }

  removeAllListeners(event) {
    if (event === undefined) this.#listeners = Object.create(null);
    else delete this.#listeners[event];
    return this;
  }

  emit(event, arg) {
    const list = this.#list(event).slice();
    for (const listener of list) listener(arg);
    return list.length > 0;
  }

  listenerCount(event) {
    return this.#list(event).length;
  }
}

// A running child process started by Command.spawn.
export class Child {
  constructor(pid) {
    this.pid = pid;
  }

  async write(data) {
    return invoke('plugin:shell|stdin_write', { pid: this.pid, buffer: data });
  }

  async kill() {
    return invoke('plugin:shell|kill', { pid: this.pid });
  }
}

// A program to run: `execute` waits for its output, `spawn` streams it as
// events (`data` on stdout and stderr, `close` and `error` on the command).
export class Command extends EventEmitter {
  constructor(program, args = [], options = {}) {
    super();
    this.program = program;
    this.args = typeof args === 'string' ? [args] : args;
    this.options = Object.assign({}, options);
    this.stdout = new EventEmitter();
    this.stderr = new EventEmitter();
  }

  static create(program, args = [], options = {}) {
    return new Command(program, args, options);
  }

  static sidecar(program, args = [], options = {}) {
    return new Command(program, args, Object.assign({}, options, { sidecar: true }));
  }

  async spawn() {
    const onEvent = new Channel((message) => {
      if (message.event === 'Stdout') this.stdout.emit('data', message.payload);
      else if (message.event === 'Stderr') this.stderr.emit('data', message.payload);
      else if (message.event === 'Terminated') this.emit('close', message.payload);
      else if (message.event === 'Error') this.emit('error', message.payload);
    });
    const pid = await invoke('plugin:shell|spawn', {
      program: this.program,
      args: this.args,
      options: this.options,
      onEvent
    });
    return new Child(pid);
  }

  async execute() {
    return invoke('plugin:shell|execute', { program: this.program, args: this.args, options: this.options });
  }
}
