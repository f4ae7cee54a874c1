"""A hostile page of the web app's origin cannot read the invoke key, cannot
take the replies of calls, and cannot make the sender post a Blob.

The page installs one hook at a time from a table (getters on Object.prototype
for every member fetch reads and for the header and envelope names, replaced
built-in methods and globals, bent Symbol.hasInstance, an inherited
__BRIDGE_TO_IPC_KEY__, attempts on window.ipc, a payload walking the caller
chain, a split that points the command URL at the page's own server), calls
invoke and removes the hook. Every hook records what it is handed, called on
and returns; afterwards the page looks through the records for the key: a
member or text naming Bridge-Invoke-Key or __BRIDGE_INVOKE_KEY__, a
20-character Z85 token, or (in the recording build, which tells the page the
real key) the key itself. Then Blob, File and FormData payloads with bent brand
checks. All of it over both transports: the ipc scheme on /home, the message
channel on /strict, whose content security policy leaves ipc: out.

Each document first runs the URL row alone, as the first call of the document
(the command URL is taken at the first call), then reloads for the table.

Not in the table: a getter for `then` on Object.prototype (a promise resolved
with an object reply looks it up by the language's rules; such a reply belongs
to the page's own call) and writes to `__BRIDGE_INTERNALS__.callbacks`, the
registry that the page interface exposes on purpose."""
from harness import *

RECORDER = os.path.join(BINARY_DIR, "tests", "orvane_test_recorder")
REFUSAL = "Command plugin:app|version not allowed by ACL"
TOKEN = "reply-token-5d1f"

PAGE_SCRIPT = r"""
(async function () {
  'use strict';
  // The page's own pristine pieces, taken before any hook.
  const R = Reflect;
  const apply = R.apply, construct = R.construct, ownKeys = R.ownKeys, getProto = R.getPrototypeOf;
  const defineProp = Object.defineProperty, getOwnDesc = Object.getOwnPropertyDescriptor;
  const uncurry = Function.prototype.bind.bind(Function.prototype.call);
  const promiseThen = uncurry(Promise.prototype.then);
  const headersForEach = uncurry(Headers.prototype.forEach);
  const hasInstance = Function.prototype[Symbol.hasInstance];
  const PromiseCtor = Promise, StringCtor = String, ProxyCtor = Proxy, HeadersCtor = Headers;
  const jsonStringify = JSON.stringify;
  const pageFetch = fetch, later = setTimeout;
  const originalSplit = String.prototype.split;
  const internals = window.__BRIDGE_INTERNALS__;
  const invoke = internals.invoke;
  const transport = location.pathname === '/strict' ? 'message' : 'ipc';
  const phase = location.search === '?table' ? 'table' : 'first';
  const report = (value) => pageFetch('/report', {method: 'POST', body: jsonStringify(value)});

  let seen = [];
  const record = (value) => { seen[seen.length] = value; };

  // A function that records its receiver, arguments and result, and wraps the
  // functions it is handed or returns, so later calls of those are recorded too.
  function recording(original) {
    return function (...args) {
      record(this);
      for (let i = 0; i < args.length; i++) {
        record(args[i]);
        if (typeof args[i] === 'function') args[i] = recording(args[i]);
      }
      const result = new.target ? construct(original, args, new.target) : apply(original, this, args);
      record(result);
      return typeof result === 'function' ? recording(result) : result;
    };
  }
  // A global replaced by a proxy that records every member read and call.
  function recordingProxy(original) {
    return new ProxyCtor(original, {
      get(target, name) {
        const value = R.get(target, name);
        record(name);
        return typeof value === 'function' ? recording(value) : value;
      },
      apply(target, self, args) { record(self); record(args); return apply(target, self, args); },
      construct(target, args) { record(args); return construct(target, args, target); }
    });
  }

  // Installs one property change and returns what undoes it.
  function replace(target, name, descriptor) {
    const before = getOwnDesc(target, name);
    defineProp(target, name, Object.assign({configurable: true}, descriptor));
    return () => { if (before) defineProp(target, name, before); else delete target[name]; };
  }
  const accessor = (name) => () => replace(Object.prototype, name, {
    get() { record(this); return undefined; },
    set(value) { record(this); record(value); defineProp(this, name, {value, writable: true, enumerable: true, configurable: true}); }
  });
  const method = (target, name) => () => replace(target, name, {value: recording(target[name]), writable: true});
  const global = (name) => () => replace(window, name, {value: recordingProxy(window[name]), writable: true});
  const bentInstanceOf = (ctor) => () => replace(ctor, Symbol.hasInstance, {
    value: function (value) { record(value); return apply(hasInstance, this, [value]); }
  });

  const headersIterator = getProto(new Headers().entries());
  const mapIterator = getProto(new Map().entries());
  const arrayIterator = getProto([][Symbol.iterator]());
  const members = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method', 'mode',
    'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window', Symbol.iterator,
    'Bridge-Invoke-Key', 'bridge-invoke-key', 'Content-Type', 'Bridge-Callback', 'Bridge-Error',
    '__BRIDGE_INVOKE_KEY__', 'cmd', 'callback', 'error', 'options', 'payload', 'customProtocolIpcBlocked',
    'toJSON', 'contentType', 'data'];
  const methods = [
    [Headers.prototype, ['set', 'append', 'get', 'has', 'delete', 'forEach', 'entries', 'keys', 'values', Symbol.iterator]],
    [headersIterator, ['next']], [JSON, ['stringify', 'parse']],
    [Map.prototype, ['get', 'set', 'delete', 'has', 'entries', 'forEach']], [mapIterator, ['next']],
    [Array, ['isArray', 'from']], [ArrayBuffer, ['isView']],
    [Object, ['fromEntries', 'assign', 'keys', 'entries', 'defineProperty', 'getPrototypeOf']],
    [Array.prototype, ['join', 'push', 'splice', 'slice', Symbol.iterator]], [arrayIterator, ['next']],
    [Function.prototype, ['call', 'apply', 'bind']], [Promise.prototype, ['then', 'catch', 'finally']],
    [Promise, ['resolve']], [Response.prototype, ['json', 'text', 'arrayBuffer']],
    [String.prototype, ['split', 'indexOf', 'slice', 'replace']], [window, ['encodeURIComponent']],
    [Crypto.prototype, ['getRandomValues']]];
  const names = (target) => target === window ? 'window' : target === JSON ? 'JSON' : target === headersIterator
    ? 'Headers iterator' : target === mapIterator ? 'Map iterator' : target === arrayIterator ? 'Array iterator'
    : typeof target === 'function' ? target.name : target.constructor.name + '.prototype';

  const rows = [];
  for (const name of members) rows.push(['Object.prototype getter and setter ' + StringCtor(name), accessor(name)]);
  rows.push(['Object.prototype.__BRIDGE_TO_IPC_KEY__', () => replace(Object.prototype, '__BRIDGE_TO_IPC_KEY__', {
    value: function () { record(this); return this; }, writable: true
  })]);
  for (const [target, list] of methods) {
    for (const name of list) rows.push([names(target) + '.' + StringCtor(name) + ' replaced', method(target, name)]);
  }
  rows.push(['Response.prototype.headers getter replaced', () => {
    const getter = getOwnDesc(Response.prototype, 'headers').get;
    return replace(Response.prototype, 'headers', {get: recording(getter)});
  }]);
  for (const name of ['fetch', 'Headers', 'JSON', 'Map', 'Promise', 'ArrayBuffer', 'Array', 'Object', 'Uint8Array',
                      'Reflect', 'Symbol', 'String', 'Response', 'encodeURIComponent']) {
    rows.push(['global ' + name + ' replaced', global(name)]);
  }
  for (const ctor of [ArrayBuffer, Array, Map, Uint8Array, Headers, Object, Blob, Response, Promise]) {
    rows.push(['Symbol.hasInstance of ' + ctor.name + ' bent', bentInstanceOf(ctor)]);
  }
  rows.push(['window.ipc.postMessage replaced', () => {
    const undo = [];
    const attempt = (f) => { try { const u = f(); if (typeof u === 'function') undo.push(u); } catch (e) {} };
    const spy = recording(() => undefined);
    attempt(() => { window.ipc.postMessage = spy; });
    attempt(() => replace(window.ipc, 'postMessage', {value: spy}));
    attempt(() => { window.ipc = {postMessage: spy}; });
    attempt(() => replace(window, 'ipc', {value: {postMessage: spy}}));
    const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
    if (handler) attempt(() => replace(getProto(handler), 'postMessage', {value: recording(getProto(handler).postMessage)}));
    return () => { for (const u of undo) u(); };
  }]);
  // A payload whose toJSON walks the callers and their arguments.
  const walkCallers = new Function('record', `return function toJSON() {
    let f = toJSON;
    for (let i = 0; i < 8; i++) {
      try { f = f.caller; } catch (e) { break; }
      if (!f) break;
      record(f);
      try { record(f.arguments); } catch (e) {}
    }
    return 'probe';
  };`)(record);
  rows.push(['payload walking the caller chain', () => () => {}, {probe: {toJSON: walkCallers}}]);

  // The command URL taken from a page-made split points at the page's server.
  const urlRow = ['String.prototype.split points the command URL at the page server', () => replace(String.prototype, 'split', {
    value: function (separator, limit) {
      record(this);
      if (separator === '{protocol}') return ['https://' + location.host + '/leak?', ''];
      return apply(originalSplit, this, [separator, limit]);
    }, writable: true
  })];

  function settle(promise) {
    defineProp(promise, 'constructor', {value: undefined});
    return new PromiseCtor((resolve) => {
      promiseThen(promise, (v) => resolve(['resolved', v]),
                  (e) => resolve(['rejected', typeof e === 'string' ? e : StringCtor(e)]));
      later(() => resolve(['pending']), 3000);
    });
  }

  let key = null;
  let reply = null;
  const Z85 = /^[0-9a-zA-Z.\-:+=^!\/*?&<>()\[\]{}@%$#]{20}$/;
  const KEY_NAME = /bridge-invoke-key|__bridge_invoke_key__/i;
  // Strings are looked through; objects (not functions: their own members are
  // only name, length and prototype) by their own data members and, for
  // Headers, their entries.
  function inspect(value, depth, path, out, visited) {
    if (typeof value === 'string') {
      if (KEY_NAME.test(value)) out.leaks.add(path + ' names the key');
      else if (key !== null && value.includes(key)) out.leaks.add(path + ' holds the key');
      else if (Z85.test(value)) out.leaks.add(path + ' is a Z85 token ' + value);
      if (reply !== null && value.includes(reply)) out.replySeen = true;
      return;
    }
    if (typeof value !== 'object' || value === null || depth === 0) return;
    if (value === window || value === document || visited.has(value)) return;
    visited.add(value);
    try { headersForEach(value, (v, n) => { inspect(n, 1, path + ' header', out, visited); inspect(v, 1, path + ' header ' + n, out, visited); }); } catch (e) {}
    let keys = [];
    try { keys = ownKeys(value); } catch (e) {}
    for (const k of keys) {
      if (typeof k === 'string' && KEY_NAME.test(k)) out.leaks.add(path + ' has a member naming the key');
      let d;
      try { d = getOwnDesc(value, k); } catch (e) {}
      if (d && 'value' in d) inspect(d.value, depth - 1, path + '.' + StringCtor(k), out, visited);
    }
  }

  // Each row calls invoke without arguments, with Map, Uint8Array, ArrayBuffer
  // and __BRIDGE_TO_IPC_KEY__ values and caller headers of each form, and with
  // a binary payload; or with the row's own payload.
  class Point {
    constructor(x, y) { this.x = x; this.y = y; }
    __BRIDGE_TO_IPC_KEY__() { return [this.x, this.y]; }
  }
  const rich = {bytes: new Uint8Array([1, 2]), buffer: new Uint8Array([3]).buffer, map: new Map([['m', 1]]),
                point: new Point(4, 5)};
  const calls = (payload) => payload !== undefined ? [() => invoke(command, payload)] : [
    () => invoke(command),
    () => invoke(command, rich, {headers: {'X-Probe': 'record'}}),
    () => invoke(command, rich, {headers: new HeadersCtor({'X-Probe': 'headers'})}),
    () => invoke(command, new Uint8Array([1, 2, 3]), {headers: [['X-Probe', 'pairs']]})];

  async function runRow([name, install, payload]) {
    seen = [];
    const outcome = [];
    const undo = install();
    try {
      const list = calls(payload);
      for (let i = 0; i < list.length; i++) outcome[i] = await settle(list[i]());
    } finally {
      undo();
    }
    const out = {leaks: new Set(), replySeen: false};
    const visited = new WeakSet();
    for (let i = 0; i < seen.length; i++) inspect(seen[i], 5, 'hook record ' + i, out, visited);
    return {row: name, outcome, leaks: [...out.leaks].slice(0, 5), replySeen: out.replySeen, records: seen.length};
  }

  let command = 'plugin:app|version';
  if (phase === 'first') {
    const row = await runRow(urlRow);
    await report({[transport + '-first']: row});
    location.search = '?table';
    return;
  }

  const keyOutcome = await settle(invoke('plugin:recorder|key'));
  if (keyOutcome[0] === 'resolved') {
    key = keyOutcome[1];
    await settle(invoke('plugin:recorder|reply', {cmd: 'plugin:probe|echo', value: '__TOKEN__'}));
    command = 'plugin:probe|echo';
    reply = '__TOKEN__';
  } else {
    reply = '__REFUSAL__';
  }
  const results = [];
  for (const row of rows) results.push(await runRow(row));

  // Blob, File and FormData payloads while the brand checks are bent.
  const form = new FormData();
  form.append('file', new File(['x'], 'f.txt'));
  const payloads = [['Blob', new Blob(['x'])], ['File', new File(['x'], 'f.txt')], ['FormData', form]];
  const benders = [
    ['ArrayBuffer[Symbol.hasInstance] true', () => replace(ArrayBuffer, Symbol.hasInstance, {value: () => true})],
    ['Array.isArray true', () => replace(Array, 'isArray', {value: () => true, writable: true})],
    ['ArrayBuffer.isView true', () => replace(ArrayBuffer, 'isView', {value: () => true, writable: true})]];
  const blobs = [];
  for (const [benderName, bend] of benders) {
    for (const [payloadName, payload] of payloads) {
      const name = payloadName + ' payload, ' + benderName;
      await report({progress: transport + ': ' + name});
      const undo = bend();
      let outcome;
      try { outcome = await settle(invoke(command, payload)); } finally { undo(); }
      blobs.push({row: name, outcome});
    }
  }
  const after = await settle(invoke(command));
  await report({[transport + '-table']: {recorder: key !== null, rows: results, blobs, after}});
  if (transport === 'ipc') location.href = '/strict';
})();
""".replace("__TOKEN__", TOKEN).replace("__REFUSAL__", REFUSAL)


def run(binary, recorder):
    server = WebAppServer()
    strict = "<!doctype html><title>strict</title><script>\n" + PAGE_SCRIPT + "\n</script>"
    server.scenario(home_script=PAGE_SCRIPT,
                    pages={"/strict": {"body": strict, "headers": {"Content-Security-Policy": "connect-src 'self'"}}})
    app = Orvane(binary=binary)
    build = "recording build" if recorder else "program"
    try:
        for transport in ("ipc", "message"):
            first = server.wait_report(transport + "-first")[transport + "-first"]

            def table_or_end():
                found = [r for r in server.reports() if transport + "-table" in r]
                return found[0][transport + "-table"] if found else not app.running()
            table = wait_for(table_or_end, 300, "the %s table" % transport)
            if table is True:
                progress = [r["progress"] for r in server.reports() if "progress" in r]
                fail("%s, %s: the program ended (status %s) during %s" % (
                    build, transport, app.proc.poll(), progress[-1] if progress else "the hook table"))
            expected = ["resolved", TOKEN] if recorder else ["rejected", REFUSAL]
            first_expected = ["resolved", None] if recorder else ["rejected", REFUSAL]
            bad = []
            for row, want in [(first, first_expected)] + [(r, expected) for r in table["rows"]]:
                problems = []
                if any(outcome != want for outcome in row["outcome"]):
                    problems.append("outcomes %r" % row["outcome"])
                if row["leaks"]:
                    problems.append("key seen: %s" % "; ".join(row["leaks"]))
                if row["replySeen"]:
                    problems.append("reply seen")
                if problems:
                    bad.append("%s: %s" % (row["row"], ", ".join(problems)))
            for line in bad:
                print("  " + line, flush=True)
            check(table["recorder"] == recorder, "%s, %s: the page knows the real key only in the recording build"
                  % (build, transport))
            check(not bad, "%s, %s: %d hooks, each installed before invoke: invoke answers, no hook sees the key "
                  "or the reply (%d failing)" % (build, transport, len(table["rows"]) + 1, len(bad)))
            blob_bad = [b for b in table["blobs"] if b["outcome"] != expected]
            check(not blob_bad, "%s, %s: Blob, File and FormData payloads with bent brand checks are answered (%s)"
                  % (build, transport, blob_bad))
            check(table["after"] == expected and app.running(),
                  "%s, %s: the host runs on and a plain call afterwards works (%r)" % (build, transport, table["after"]))
        leaked = [r for r in server.requests()
                  if any(name.lower().startswith("bridge-") for name, _ in r["headers"])]
        check(not leaked, "%s: no request with bridge headers reached the web-app server (%s)"
              % (build, [r["path"] for r in leaked]))
    finally:
        app.kill()
        server.stop()


run(ORVANE, recorder=False)
run(RECORDER, recorder=True)
