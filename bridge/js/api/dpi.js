// Sizes and positions in logical (scaled) or physical (device) pixels. A value
// serialises for commands as its bare numbers; `Size` and `Position` carry
// either kind and serialise tagged with it ({Logical: {...}} or {Physical: {...}}).
import { SERIALIZE_TO_IPC_FN } from './core.js';

// The two numbers of a value given as (a, b), as {a, b}, or as {Kind: {a, b}}.
function numbers(kind, names, args) {
  if (args.length === 1) {
    const source = args[0] !== null && typeof args[0] === 'object' && kind in args[0] ? args[0][kind] : args[0];
    return [source[names[0]], source[names[1]]];
  }
  return [args[0], args[1]];
}

export class LogicalSize {
  constructor(...args) {
    this.type = 'Logical';
    [this.width, this.height] = numbers('Logical', ['width', 'height'], args);
  }

  toPhysical(scaleFactor) {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { width: this.width, height: this.height };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

export class PhysicalSize {
  constructor(...args) {
    this.type = 'Physical';
    [this.width, this.height] = numbers('Physical', ['width', 'height'], args);
  }

  toLogical(scaleFactor) {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { width: this.width, height: this.height };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

export class LogicalPosition {
  constructor(...args) {
    this.type = 'Logical';
    [this.x, this.y] = numbers('Logical', ['x', 'y'], args);
  }

  toPhysical(scaleFactor) {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { x: this.x, y: this.y };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

export class PhysicalPosition {
  constructor(...args) {
    this.type = 'Physical';
    [this.x, this.y] = numbers('Physical', ['x', 'y'], args);
  }

  toLogical(scaleFactor) {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { x: this.x, y: this.y };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// Either size, tagged with its kind on the wire.
export class Size {
  constructor(size) {
    this.size = size;
  }

  toLogical(scaleFactor) {
    return this.size instanceof LogicalSize ? this.size : this.size.toLogical(scaleFactor);
  }

  toPhysical(scaleFactor) {
    return this.size instanceof PhysicalSize ? this.size : this.size.toPhysical(scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { [`${this.size.type}`]: { width: this.size.width, height: this.size.height } };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}

// Either position, tagged with its kind on the wire.
export class Position {
  constructor(position) {
    this.position = position;
  }

  toLogical(scaleFactor) {
    return this.position instanceof LogicalPosition ? this.position : this.position.toLogical(scaleFactor);
  }

  toPhysical(scaleFactor) {
    return this.position instanceof PhysicalPosition ? this.position : this.position.toPhysical(scaleFactor);
  }

  [SERIALIZE_TO_IPC_FN]() {
    return { [`${this.position.type}`]: { x: this.position.x, y: this.position.y } };
  }

  toJSON() {
    return this[SERIALIZE_TO_IPC_FN]();
  }
}
