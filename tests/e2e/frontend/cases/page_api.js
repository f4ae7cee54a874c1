// The global page API in the real engine, against the recording host
// (tests/recorder): the shape of window.__BRIDGE__, the requests every function
// sends (page_api_calls.js), the conversions of replies and delivered events,
// the page side of channels, the mocks refusing in the host, and the window
// objects' creation events. Reports everything under {pageApi: true}.
(async function () {
  const out = {pageApi: true};
  const api = window.__BRIDGE__;
  const internals = window.__BRIDGE_INTERNALS__;
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  // The recording host's controls.
  const control = (command, args) => internals.invoke('plugin:recorder|' + command, args || {});
  const take = () => control('take');
  const reply = (cmd, value) =>
    value !== null && typeof value === 'object' && '__bytes' in value
      ? control('reply', {cmd, bytes: value.__bytes})
      : control('reply', {cmd, value});
  const replyError = (cmd, error) => control('reply', {cmd, error});

  // A JSON description of a value (see page_api_calls.js).
  function describe(value) {
    if (value === undefined) return '<undefined>';
    if (value === null || typeof value !== 'object') return typeof value === 'function' ? '<function>' : value;
    if (value instanceof Uint8Array) return {Uint8Array: Array.from(value)};
    if (Array.isArray(value)) return value.map(describe);
    const proto = Object.getPrototypeOf(value);
    const d = {class: proto === null ? null : proto.constructor.name};
    for (const key of ['rid', 'id', 'kind']) {
      if (key in value && !Object.prototype.hasOwnProperty.call(value, key)) d[key] = describe(value[key]);
    }
    for (const [key, v] of Object.entries(value)) if (key !== 'listeners') d[key] = describe(v);
    return d;
  }

  // What the host's listen does on the page: the listener record under the
  // event name and id. The event family's page script provides the page part
  // of unlisten; a build without that family gets the same few lines here.
  const registryKey = '__internal_unstable_listeners_object_id__';
  function hostRegisters(event, eventId, handlerId) {
    if (window[registryKey] === undefined) Object.defineProperty(window, registryKey, {value: Object.create(null)});
    const registry = window[registryKey];
    if (registry[event] === undefined) Object.defineProperty(registry, event, {value: Object.create(null)});
    Object.defineProperty(registry[event], eventId, {value: {target: {kind: 'Any'}, handlerId}, configurable: true});
  }
  out.eventPluginScript = '__BRIDGE_EVENT_PLUGIN_INTERNALS__' in window;
  if (!out.eventPluginScript) {
    Object.defineProperty(window, '__BRIDGE_EVENT_PLUGIN_INTERNALS__', {
      value: {
        unregisterListener(event, eventId) {
          internals.unregisterCallback(window[registryKey][event][eventId].handlerId);
        }
      }
    });
  }

  try {
    await new Promise((resolve, reject) => {
      const s = document.createElement('script');
      s.src = '/cases/page_api_calls.js';
      s.onload = resolve;
      s.onerror = reject;
      document.body.appendChild(s);
    });

    // (a) The shape: modules, exports, frozen null-prototype objects.
    out.keys = Object.keys(api);
    out.names = Object.getOwnPropertyNames(api);
    out.modules = {};
    for (const name of out.names) {
      const m = api[name];
      out.modules[name] = {exports: Object.getOwnPropertyNames(m), frozen: Object.isFrozen(m),
                           nullPrototype: Object.getPrototypeOf(m) === null};
    }
    out.members = ['shell', 'updater'].map((name) => {
      const d = Object.getOwnPropertyDescriptor(api, name);
      return [name, d.enumerable, d.writable, d.configurable];
    });
    const listen = api.event.listen;
    try {
      api.event.listen = null; // this script is not strict: no effect, no error
      out.sloppyAssign = api.event.listen === listen ? 'kept' : 'replaced';
    } catch (e) {
      out.sloppyAssign = 'threw ' + e;
    }
    out.strictAssign = (function () {
      'use strict';
      try {
        api.event.extra = 1;
        return 'no error';
      } catch (e) {
        return e.constructor.name;
      }
    })();

    // (b) The requests each call sends.
    const W = api.window, V = api.webview, VW = api.webviewWindow, M = api.menu;
    const w = new W.Window('main', {skip: true});
    const fixtures = {
      app: api.app, core: api.core, dpi: api.dpi, event: api.event, image: api.image, menu: api.menu, path: api.path,
      tray: api.tray, webview: api.webview, webviewWindow: api.webviewWindow, window: api.window, shell: api.shell,
      updater: api.updater,
      w, wv: new V.Webview(w, 'main', {skip: true}), ww: new VW.WebviewWindow('main', {skip: true}),
      img: new api.image.Image(5), res: new api.core.Resource(17),
      m: new M.Menu(10, 'menu'), sm: new M.Submenu(11, 'sub'), mi: new M.MenuItem(12, 'item'),
      ci: new M.CheckMenuItem(13, 'check'), ii: new M.IconMenuItem(14, 'icon'), pi: new M.PredefinedMenuItem(15, 'pre'),
      ti: new api.tray.TrayIcon(16, 't1'),
      upd: new api.updater.Update({rid: 20, currentVersion: '1.3.0', version: '1.4.0', date: null, body: null, rawJson: {}}),
      fresh: () => new api.updater.Update({rid: 22, currentVersion: '1.3.0', version: '1.4.0', date: null, body: null, rawJson: {}}),
      child: new api.shell.Child(99), cmd: api.shell.Command.create('git', ['status']),
      f: () => {},
      async unlistenAfterListen(name) {
        const unlisten = await api.event.listen(name, () => {});
        hostRegisters(name, 7, 0);
        await unlisten();
      },
      created(object) {
        return new Promise((resolve) => {
          object.once('bridge://created', resolve);
          object.once('bridge://error', resolve);
        });
      }
    };
    const fixtureNames = Object.keys(fixtures);
    const evaluate = (expr) => new Function(...fixtureNames, 'return (' + expr + ');')(...fixtureNames.map((n) => fixtures[n]));

    const CANNED = {
      'plugin:event|listen': 7,
      'plugin:menu|new': [30, 'new-id'],
      'plugin:menu|create_default': [31, 'default'],
      'plugin:menu|items': [],
      'plugin:tray|new': [40, 'tray-new'],
      'plugin:window|get_all_windows': ['main', 'second'],
      'plugin:webview|get_all_webviews': [{windowLabel: 'main', label: 'main'}, {windowLabel: 'second', label: 'side'}],
      'plugin:window|available_monitors': [],
      'plugin:window|inner_position': {x: 8, y: 30},
      'plugin:window|outer_position': {x: 0, y: 0},
      'plugin:window|inner_size': {width: 800, height: 600},
      'plugin:window|outer_size': {width: 816, height: 639},
      'plugin:window|cursor_position': {x: 5, y: 6},
      'plugin:webview|webview_position': {x: 0, y: 0},
      'plugin:webview|webview_size': {width: 800, height: 600},
      'plugin:image|rgba': [1, 2, 3, 255],
      'plugin:updater|download': 61,
      'plugin:shell|spawn': 4242
    };
    for (const [cmd, value] of Object.entries(CANNED)) await reply(cmd, value);
    await replyError('plugin:fallback|register_listener', 'Command register_listener not found');
    await take();

    out.calls = [];
    for (const [expr, cmd, args, ...more] of window.PAGE_API_CALLS) {
      const row = {expr, expected: cmd === null ? [] : [[cmd, args], ...more]};
      try {
        await evaluate(expr);
      } catch (e) {
        row.error = String(e);
      }
      // A call that must send nothing gets a moment to show it sends nothing.
      if (cmd === null) await pause(30);
      row.sent = (await take()).map((r) => [r.cmd, r.args]);
      out.calls.push(row);
    }

    // Every function of every module and every method of the objects above
    // appears in the calls table (mocks and dpi are checked below).
    const table = window.PAGE_API_CALLS.map((row) => row[0]).join('\n');
    const isClass = (v) => typeof v === 'function' && /^class\b/.test(Function.prototype.toString.call(v));
    out.uncovered = [];
    for (const module of out.names) {
      if (module === 'mocks' || module === 'dpi') continue;
      for (const name of Object.getOwnPropertyNames(api[module])) {
        const value = api[module][name];
        if (typeof value !== 'function') continue;
        if (!isClass(value)) {
          if (!table.includes(`${module}.${name}(`)) out.uncovered.push(`${module}.${name}`);
          continue;
        }
        for (const s of Object.getOwnPropertyNames(value)) {
          if (typeof value[s] === 'function' && !table.includes(`${module}.${name}.${s}(`)) {
            out.uncovered.push(`${module}.${name}.${s}`);
          }
        }
      }
    }
    for (const fixture of ['w', 'wv', 'img', 'res', 'm', 'sm', 'mi', 'ci', 'ii', 'pi', 'ti', 'upd', 'child', 'cmd']) {
      const proto = Object.getPrototypeOf(fixtures[fixture]);
      for (const name of Object.getOwnPropertyNames(proto)) {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (name === 'constructor' || typeof d.value !== 'function') continue;
        if (!table.includes(`${fixture}.${name}(`)) out.uncovered.push(`${fixture}.${name}`);
      }
    }

    // WebviewWindow: every method of Window, then of Webview, that it does not define itself.
    const wwProto = VW.WebviewWindow.prototype, wProto = W.Window.prototype, vProto = V.Webview.prototype;
    out.webviewWindowOwn = [];
    out.webviewWindowMismatch = [];
    for (const name of new Set([...Object.getOwnPropertyNames(wProto), ...Object.getOwnPropertyNames(vProto)])) {
      if (name === 'constructor') continue;
      const expected = Object.prototype.hasOwnProperty.call(wProto, name) ? wProto[name] : vProto[name];
      if (wwProto[name] !== expected) out.webviewWindowOwn.push(name);
    }
    for (const name of Object.getOwnPropertyNames(wwProto)) {
      if (name !== 'constructor' && !(name in wProto) && !(name in vProto)) out.webviewWindowMismatch.push(name);
    }

    // (c) Conversions of replies.
    out.conversions = [];
    for (const [expr, replies, expected] of window.PAGE_API_CONVERSIONS) {
      for (const [cmd, value] of Object.entries(replies)) await reply(cmd, value);
      const row = {expr, expected};
      try {
        row.value = describe(await evaluate(expr));
      } catch (e) {
        row.error = String(e);
      }
      out.conversions.push(row);
    }
    await take();

    // (c) Delivered events: the handler ids come from the recorded listen
    // requests; each delivery is what the host's delivery script does.
    await reply('plugin:event|listen', 7);
    async function delivered(subscribe, deliveries) {
      await take();
      const seen = [];
      await subscribe((eventData) => seen.push(describe(eventData)));
      const handlers = {};
      for (const r of await take()) {
        if (r.cmd !== 'plugin:event|listen') continue;
        handlers[r.args.event] = r.args.handler;
        hostRegisters(r.args.event, 7, r.args.handler);
      }
      for (const [event, payload] of deliveries) internals.runCallback(handlers[event], {event, payload, id: 7});
      await pause(200);
      return {seen, sent: (await take()).map((r) => [r.cmd, r.args])};
    }
    const drag = {paths: ['C:\\docs\\a.txt'], position: {x: 10, y: 20}};
    out.delivered = {
      resized: await delivered((h) => w.onResized(h), [['bridge://resize', {width: 10, height: 20}]]),
      moved: await delivered((h) => w.onMoved(h), [['bridge://move', {x: -1, y: 2}]]),
      focus: await delivered((h) => w.onFocusChanged(h), [['bridge://focus', null], ['bridge://blur', null]]),
      dragDrop: await delivered((h) => fixtures.wv.onDragDropEvent(h), [
        ['bridge://drag-enter', drag], ['bridge://drag-over', {position: {x: 11, y: 21}}],
        ['bridge://drag-drop', drag], ['bridge://drag-leave', null]]),
      closeAllowed: await delivered((h) => w.onCloseRequested(h), [['bridge://close-requested', null]]),
      closePrevented: await delivered(
        (h) => w.onCloseRequested((e) => {
          e.preventDefault();
          h(e);
        }),
        [['bridge://close-requested', null]]),
      once: await delivered((h) => api.event.once('ping', h), [['ping', 1], ['ping', 2]]),
      theme: await delivered((h) => w.onThemeChanged(h), [['bridge://theme-changed', 'dark']])
    };

    // (d) Channels: messages 2, 0, 1 and an early end marker.
    const warnings = [];
    const consoleWarn = console.warn;
    console.warn = (...args) => warnings.push(String(args[0]));
    const run = (id, value) => internals.runCallback(id, value);
    const got = [];
    const channel = new api.core.Channel((m) => got.push(m));
    run(channel.id, {end: true, index: 3});
    run(channel.id, {message: 'two', index: 2});
    const afterTwo = got.slice();
    run(channel.id, {message: 'zero', index: 0});
    const afterZero = got.slice();
    const registeredBeforeOne = internals.callbacks.has(channel.id);
    run(channel.id, {message: {n: 1}, index: 1});
    const registeredAfterOne = internals.callbacks.has(channel.id);
    run(channel.id, {message: 'late', index: 3});
    const empty = new api.core.Channel();
    run(empty.id, {end: true, index: 0});
    const later = new api.core.Channel();
    const laterGot = [];
    later.onmessage = (m) => laterGot.push(m);
    run(later.id, {message: 'a', index: 0});
    run(later.id, {message: 'b', index: 1});
    run(later.id, {end: true, index: 2});
    console.warn = consoleWarn;
    out.channel = {
      afterTwo, afterZero, order: got, registeredBeforeOne, registeredAfterOne,
      lateWarned: warnings.some((w) => w.includes(String(channel.id))),
      emptyCleaned: !internals.callbacks.has(empty.id),
      laterGot, laterCleaned: !internals.callbacks.has(later.id),
      wire: JSON.stringify({onEvent: channel}),
      ipcValue: channel[api.core.SERIALIZE_TO_IPC_FN](),
      id: channel.id,
      onmessageReadable: typeof later.onmessage === 'function'
    };

    // (e) Mocks in the host: the internals' members are read-only.
    const invokeBefore = internals.invoke;
    out.mocks = {};
    for (const [name, call] of [['mockIPC', () => api.mocks.mockIPC(() => 'mocked')],
                                ['mockWindows', () => api.mocks.mockWindows('other', 'more')],
                                ['mockConvertFileSrc', () => api.mocks.mockConvertFileSrc('linux')],
                                ['clearMocks', () => api.mocks.clearMocks()]]) {
      try {
        call();
        out.mocks[name] = 'no error';
      } catch (e) {
        out.mocks[name] = e instanceof TypeError ? 'TypeError' : String(e);
      }
    }
    out.mocksLeftAlone = internals.invoke === invokeBefore && internals.metadata.currentWindow.label === 'main' &&
      internals.convertFileSrc('a.png') === 'asset://localhost/a.png';

    // (f) Window objects: skip sends nothing; creation sends once and announces
    // itself only to its own listeners.
    await take();
    const quiet = new W.Window('quiet', {skip: true});
    await quiet.listen('bridge://created', () => {});
    await pause(300);
    out.skipSent = await take();
    const heard = [];
    const sameLabel = new W.Window('fifth', {skip: true});
    await sameLabel.listen('bridge://created', (e) => heard.push(['other object', describe(e)]));
    const fifth = new W.Window('fifth', {title: 'Fifth'});
    await fifth.listen('bridge://created', (e) => heard.push(['created', describe(e)]));
    await fifth.listen('bridge://error', (e) => heard.push(['error', describe(e)]));
    await pause(300);
    out.createHeard = heard;
    out.createSent = (await take()).map((r) => [r.cmd, r.args]);
    await replyError('plugin:window|create', 'a window labelled fifth exists');
    const failed = [];
    const again = new W.Window('fifth', {});
    await again.once('bridge://error', (e) => failed.push(describe(e)));
    await again.once('bridge://created', (e) => failed.push(['created', describe(e)]));
    await pause(300);
    out.createFailed = failed;
    out.failSent = (await take()).map((r) => [r.cmd, r.args]);
  } catch (e) {
    out.crash = String((e && e.stack) || e);
  }
  await report(out);
})();
