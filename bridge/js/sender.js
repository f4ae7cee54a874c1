// The sender: posts a command to the `ipc` custom scheme and, once that has
// failed in this document (for example a content security policy without
// `ipc:`), uses the web view's message channel instead.
//
// The invoke key is a constant of this wrapper, outside sendIpcMessage, so the
// sender's own source text never shows it. fetch, Headers and the message
// channel are captured now, before any page script can wrap them.
(function () {
  const __BRIDGE_INVOKE_KEY__ = __TEMPLATE_invoke_key__;
  const processIpcMessage = __RAW_process_ipc_message__;
  const internals = window.__BRIDGE_INTERNALS__;
  const fetchFunction = window.fetch.bind(window);
  const HeadersClass = window.Headers;
  const messageChannel = window.ipc;
  // convertFileSrc(cmd, 'ipc') is this prefix and the encoded command name;
  // taken at the first send, as the core script defines it after this one.
  let ipcBase = null;
  let customProtocolIpcFailed = false;

  function readReply(response) {
    const type = (response.headers.get('content-type') || '').split(',')[0];
    if (type === 'application/json') return response.json();
    if (type === 'text/plain') return response.text();
    return response.arrayBuffer();
  }

  // The caller's headers with the four of the protocol set over them. Without
  // caller headers a plain object does: fetch builds the header list itself.
  function requestHeaders(options, contentType, callback, error) {
    if (!options || !options.headers) {
      return {
        'Content-Type': contentType,
        'Bridge-Callback': callback,
        'Bridge-Error': error,
        'Bridge-Invoke-Key': __BRIDGE_INVOKE_KEY__
      };
    }
    const headers = new HeadersClass(options.headers);
    headers.set('Content-Type', contentType);
    headers.set('Bridge-Callback', callback);
    headers.set('Bridge-Error', error);
    headers.set('Bridge-Invoke-Key', __BRIDGE_INVOKE_KEY__);
    return headers;
  }

  function plainHeaders(headers) {
    if (headers instanceof HeadersClass || Array.isArray(headers)) {
      return Object.fromEntries(new HeadersClass(headers).entries());
    }
    return headers;
  }

  function sendIpcMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    if (!customProtocolIpcFailed) {
      const { contentType, data } = processIpcMessage(payload);
      if (ipcBase === null) ipcBase = internals.convertFileSrc('', 'ipc');
      fetchFunction(ipcBase + encodeURIComponent(cmd), {
        method: 'POST',
        body: data,
        headers: requestHeaders(options, contentType, callback, error)
      }).then(
        (response) => {
          const id = response.headers.get('Bridge-Response') === 'ok' ? callback : error;
          return readReply(response).then((value) => internals.runCallback(id, value));
        },
        (reason) => {
          console.warn('IPC custom protocol failed, Bridge will now use the postMessage interface instead', reason);
          customProtocolIpcFailed = true;
          sendIpcMessage(message);
        }
      );
    } else {
      const envelopeOptions = Object.assign({}, options, { customProtocolIpcBlocked: customProtocolIpcFailed });
      if (envelopeOptions.headers) envelopeOptions.headers = plainHeaders(envelopeOptions.headers);
      const envelope = {
        cmd,
        callback,
        error,
        options: envelopeOptions,
        payload,
        __BRIDGE_INVOKE_KEY__
      };
      messageChannel.postMessage(processIpcMessage(envelope).data);
    }
  }

  Object.defineProperty(internals, 'postMessage', { value: sendIpcMessage });
})();
