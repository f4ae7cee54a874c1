// The sender: posts a command to the `ipc` custom scheme and, once that has
// failed in this document (for example a content security policy without
// `ipc:`), uses the web view's message channel instead.
//
// Page code may replace any prototype member or global, before a call or while
// one runs, and must never see the invoke key nor the reply of a call made
// here. So this script takes every built-in it uses now, at document start,
// before any page script, and calls methods uncurried (a replaced
// Headers.prototype.set, Promise.prototype.then, JSON.stringify or Response
// method is never reached); the objects that hold the key (fetch options,
// header record, message envelope) have no prototype, so neither fetch, which
// reads every member its options and headers may have, nor the encoder finds a
// getter of Object.prototype on them, and none of them is ever handed to page
// code. The key is a constant of this wrapper, outside sendIpcMessage, so the
// sender's own source text never shows it.
(function () {
  'use strict';
  const __BRIDGE_INVOKE_KEY__ = __TEMPLATE_invoke_key__;
  const processIpcMessage = __RAW_process_ipc_message__;
  const internals = window.__BRIDGE_INTERNALS__;

  const uncurryThis = Function.prototype.bind.bind(Function.prototype.call);
  const ObjectDefineProperty = Object.defineProperty;
  const ObjectAssign = Object.assign;
  const ObjectGetPrototypeOf = Object.getPrototypeOf;
  const ObjectPrototype = Object.prototype;
  const ArrayIsArray = Array.isArray;
  const encodeComponent = encodeURIComponent;
  const StringPrototypeIndexOf = uncurryThis(String.prototype.indexOf);
  const StringPrototypeSlice = uncurryThis(String.prototype.slice);
  const PromisePrototypeThen = uncurryThis(Promise.prototype.then);
  const HeadersConstructor = Headers;
  const HeadersPrototypeGet = uncurryThis(Headers.prototype.get);
  const HeadersPrototypeHas = uncurryThis(Headers.prototype.has);
  const HeadersPrototypeForEach = uncurryThis(Headers.prototype.forEach);
  const ResponseHeaders = uncurryThis(Object.getOwnPropertyDescriptor(Response.prototype, 'headers').get);
  const ResponsePrototypeJson = uncurryThis(Response.prototype.json);
  const ResponsePrototypeText = uncurryThis(Response.prototype.text);
  const ResponsePrototypeArrayBuffer = uncurryThis(Response.prototype.arrayBuffer);
  const fetchFunction = window.fetch.bind(window);
  const messageChannel = window.ipc;
  const postToChannel = uncurryThis(messageChannel.postMessage);

  // An own `constructor` of undefined makes then() use the built-in Promise
  // without reading Promise.prototype.constructor or Symbol.species, which page
  // code can replace to get hold of our promises and what they settle with.
  const noSpecies = { __proto__: null, value: undefined };
  function whenSettled(promise, onFulfilled, onRejected) {
    ObjectDefineProperty(promise, 'constructor', noSpecies);
    PromisePrototypeThen(promise, onFulfilled, onRejected);
  }

  // The four headers of the protocol, in lower case as Headers gives names.
  const protocolHeaders = {
    __proto__: null,
    'content-type': true,
    'bridge-callback': true,
    'bridge-error': true,
    'bridge-invoke-key': true
  };

  // Caller headers (a Headers object, pairs or a record) as a record without a
  // prototype, read through a Headers of our own: the same checks and joining
  // of repeated names as fetch applies. Names come in lower case.
  function headerRecord(given, withoutProtocol) {
    const record = { __proto__: null };
    HeadersPrototypeForEach(new HeadersConstructor(given), (value, name) => {
      if (!withoutProtocol || protocolHeaders[name] !== true) record[name] = value;
    });
    return record;
  }

  function isHeaders(value) {
    try {
      HeadersPrototypeHas(value, 'content-type');
      return true;
    } catch {
      return false;
    }
  }

  // The caller's headers with the four of the protocol set over them.
  function requestHeaders(given, contentType, callback, error) {
    if (!given) {
      return {
        __proto__: null,
        'Content-Type': contentType,
        'Bridge-Callback': callback,
        'Bridge-Error': error,
        'Bridge-Invoke-Key': __BRIDGE_INVOKE_KEY__
      };
    }
    const headers = headerRecord(given, true);
    headers['Content-Type'] = contentType;
    headers['Bridge-Callback'] = callback;
    headers['Bridge-Error'] = error;
    headers['Bridge-Invoke-Key'] = __BRIDGE_INVOKE_KEY__;
    return headers;
  }

  // Headers objects and pairs travel in the envelope as a record; a record as
  // the caller gave it.
  function envelopeHeaders(given) {
    if (ArrayIsArray(given)) return headerRecord(given, false);
    const prototype = ObjectGetPrototypeOf(given);
    if (prototype !== ObjectPrototype && prototype !== null && isHeaders(given)) return headerRecord(given, false);
    return given;
  }

  function readReply(response, callback, error) {
    const headers = ResponseHeaders(response);
    const id = HeadersPrototypeGet(headers, 'Bridge-Response') === 'ok' ? callback : error;
    const contentType = HeadersPrototypeGet(headers, 'content-type') || '';
    const comma = StringPrototypeIndexOf(contentType, ',');
    const type = comma === -1 ? contentType : StringPrototypeSlice(contentType, 0, comma);
    const body = type === 'application/json' ? ResponsePrototypeJson(response)
      : type === 'text/plain' ? ResponsePrototypeText(response)
      : ResponsePrototypeArrayBuffer(response);
    whenSettled(body, (value) => {
      internals.runCallback(id, value);
    });
  }

  // convertFileSrc(cmd, 'ipc') is this prefix and the encoded command name;
  // taken at the first send, as the core script defines it after this one.
  let ipcBase = null;
  let customProtocolIpcFailed = false;

  function sendIpcMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    if (!customProtocolIpcFailed) {
      const { contentType, data } = processIpcMessage(payload);
      if (ipcBase === null) ipcBase = internals.convertFileSrc('', 'ipc');
      const given = options ? options.headers : undefined;
      const init = {
        __proto__: null,
        method: 'POST',
        body: data,
        headers: requestHeaders(given, contentType, callback, error)
      };
      whenSettled(
        fetchFunction(ipcBase + encodeComponent(cmd), init),
        (response) => readReply(response, callback, error),
        (reason) => {
          console.warn('IPC custom protocol failed, Bridge will now use the postMessage interface instead', reason);
          customProtocolIpcFailed = true;
          sendIpcMessage(message);
        }
      );
    } else {
      const envelopeOptions = ObjectAssign({ __proto__: null }, options);
      envelopeOptions.customProtocolIpcBlocked = customProtocolIpcFailed;
      if (envelopeOptions.headers) envelopeOptions.headers = envelopeHeaders(envelopeOptions.headers);
      const envelope = {
        __proto__: null,
        cmd,
        callback,
        error,
        options: envelopeOptions,
        payload,
        __BRIDGE_INVOKE_KEY__
      };
      postToChannel(messageChannel, processIpcMessage(envelope).data);
    }
  }

  Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage });
})();
