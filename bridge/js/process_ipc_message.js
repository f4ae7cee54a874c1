// Encodes a payload for the wire. An ArrayBuffer, an array-buffer view or an
// Array travels as it is (application/octet-stream); everything else as JSON
// text (application/json) whose replacer turns a Map into an object of its
// entries, a Uint8Array or an ArrayBuffer into an array of its bytes, and an
// object with a __BRIDGE_TO_IPC_KEY__ method into what that method returns.
//
// The values it looks at may have been bent by page code, and the sender also
// encodes the message envelope, which holds the invoke key, with it. So the
// built-ins it uses are taken when the sender script runs, at document start,
// and called uncurried; brands are checked with built-in getters that throw or
// answer for foreign values, never with instanceof (a page-set
// Symbol.hasInstance would be handed the value); and __BRIDGE_TO_IPC_KEY__ is
// looked up on the value and its prototypes only up to, not including,
// Object.prototype: a class's method is found, a member that page code puts on
// Object.prototype is not, so an object without the method of its own (the
// envelope has no prototype at all) is never handed to page code as `this`.
(function () {
  'use strict';
  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call);
  const ReflectApply = Reflect.apply;
  const ReflectGet = Reflect.get;
  const ReflectGetPrototypeOf = Reflect.getPrototypeOf;
  const ReflectGetOwnPropertyDescriptor = Reflect.getOwnPropertyDescriptor;
  const ObjectPrototype = Object.prototype;
  const ArrayPrototype = Array.prototype;
  const ObjectPrototypeHasOwnProperty = uncurryThis(Object.prototype.hasOwnProperty);
  const ArrayIsArray = Array.isArray;
  const ArrayPrototypeSlice = uncurryThis(Array.prototype.slice);
  const ArrayBufferIsView = ArrayBuffer.isView;
  // Each getter throws for a value without the brand.
  const ArrayBufferByteLength = uncurryThis(ReflectGetOwnPropertyDescriptor(ArrayBuffer.prototype, 'byteLength').get);
  const MapSize = uncurryThis(ReflectGetOwnPropertyDescriptor(Map.prototype, 'size').get);
  const MapPrototypeForEach = uncurryThis(Map.prototype.forEach);
  // Gives the typed-array kind, or undefined for any other value.
  const TypedArrayKind = uncurryThis(
    ReflectGetOwnPropertyDescriptor(ReflectGetPrototypeOf(Uint8Array.prototype), Symbol.toStringTag).get);
  const Uint8ArrayConstructor = Uint8Array;
  const JSONStringify = JSON.stringify;
  const noArguments = [];
  const toIpcKey = '__BRIDGE_TO_IPC_KEY__';

  function isArrayBuffer(value) {
    try {
      ArrayBufferByteLength(value);
      return true;
    } catch {
      return false;
    }
  }

  function isMap(value) {
    try {
      MapSize(value);
      return true;
    } catch {
      return false;
    }
  }

  // Plain objects and arrays, by far the most common values, skip the two
  // checks that throw. A Map or ArrayBuffer whose prototype page code set to
  // one of these is then encoded as an ordinary object, as instanceof had it.
  function mayBeMapOrBuffer(value) {
    const prototype = ReflectGetPrototypeOf(value);
    return prototype !== ObjectPrototype && prototype !== ArrayPrototype && prototype !== null;
  }

  function entriesOf(map) {
    const entries = { __proto__: null };
    MapPrototypeForEach(map, (value, key) => {
      entries[key] = value;
    });
    return entries;
  }

  function replacer(_key, value) {
    if (typeof value !== 'object' || value === null) return value;
    if (TypedArrayKind(value) === 'Uint8Array') return ArrayPrototypeSlice(value);
    if (mayBeMapOrBuffer(value)) {
      if (isMap(value)) return entriesOf(value);
      if (isArrayBuffer(value)) return ArrayPrototypeSlice(new Uint8ArrayConstructor(value));
    }
    for (let holder = value; holder !== null && holder !== ObjectPrototype; holder = ReflectGetPrototypeOf(holder)) {
      if (ObjectPrototypeHasOwnProperty(holder, toIpcKey)) {
        const method = ReflectGet(holder, toIpcKey, value);
        return typeof method === 'function' ? ReflectApply(method, value, noArguments) : value;
      }
    }
    return value;
  }

  return function (message) {
    if (typeof message === 'object' && message !== null &&
        (ArrayIsArray(message) || ArrayBufferIsView(message) || (mayBeMapOrBuffer(message) && isArrayBuffer(message)))) {
      return { __proto__: null, contentType: 'application/octet-stream', data: message };
    }
    // The encoded envelope holds the key: its holder has no prototype either.
    return { __proto__: null, contentType: 'application/json', data: JSONStringify(message, replacer) };
  };
})()
