// From the application's own origin: the window, webview and app families in
// the real window. Each answer is reported as {ok} or {err}; the test checks them.
(async function () {
  const invoke = window.__BRIDGE_INTERNALS__.invoke;
  async function outcome(cmd, args) {
    try {
      return {ok: await invoke(cmd, args || {})};
    } catch (e) {
      return {err: String(e)};
    }
  }
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  // The window manager answers a maximize request on its own time.
  async function waitMaximized(wanted) {
    for (let i = 0; i < 200; i++) {
      const state = await outcome('plugin:window|is_maximized');
      if (state.ok === wanted) return state;
      await sleep(50);
    }
    return await outcome('plugin:window|is_maximized');
  }

  const r = {windowFamilies: true};
  r.titleNoLabel = await outcome('plugin:window|title');
  r.titleMain = await outcome('plugin:window|title', {label: 'main'});
  r.titleOther = await outcome('plugin:window|title', {label: 'other'});
  r.titleBadLabel = await outcome('plugin:window|title', {label: 7});
  r.scaleFactor = await outcome('plugin:window|scale_factor');
  r.innerSize = await outcome('plugin:window|inner_size');
  r.outerSize = await outcome('plugin:window|outer_size');
  r.innerPosition = await outcome('plugin:window|inner_position');
  r.outerPosition = await outcome('plugin:window|outer_position');
  r.webviewSize = await outcome('plugin:webview|webview_size');
  r.webviewPosition = await outcome('plugin:webview|webview_position');
  r.webviewOther = await outcome('plugin:webview|webview_size', {label: 'other'});
  r.viewport = {width: window.innerWidth, height: window.innerHeight};
  r.allWindows = await outcome('plugin:window|get_all_windows');
  r.allWebviews = await outcome('plugin:webview|get_all_webviews');
  r.devtools = await outcome('plugin:webview|internal_toggle_devtools');
  r.states = {};
  for (const q of ['is_fullscreen', 'is_minimized', 'is_maximized', 'is_focused', 'is_decorated', 'is_resizable',
                   'is_maximizable', 'is_minimizable', 'is_closable', 'is_visible', 'is_enabled',
                   'is_always_on_top']) {
    r.states[q] = await outcome('plugin:window|' + q);
  }
  r.theme = await outcome('plugin:window|theme');
  r.monitors = await outcome('plugin:window|available_monitors');
  r.primary = await outcome('plugin:window|primary_monitor');
  r.current = await outcome('plugin:window|current_monitor');
  r.pointInside = await outcome('plugin:window|monitor_from_point', {x: 100, y: 100});
  r.pointOutside = await outcome('plugin:window|monitor_from_point', {x: -100000, y: 5});
  r.pointFar = await outcome('plugin:window|monitor_from_point', {x: 1e308, y: -1e308});
  r.pointNaN = await outcome('plugin:window|monitor_from_point', {x: NaN, y: 0});
  r.cursor = await outcome('plugin:window|cursor_position');

  r.maximizedBefore = await outcome('plugin:window|is_maximized');
  r.toggle1 = await outcome('plugin:window|internal_toggle_maximize');
  r.maximizedAfter1 = await waitMaximized(true);
  // The new state and the new size arrive from the window manager separately.
  for (let i = 0; i < 100; i++) {
    r.innerSizeMaximized = await outcome('plugin:window|inner_size');
    if (JSON.stringify(r.innerSizeMaximized) !== JSON.stringify(r.innerSize)) break;
    await sleep(50);
  }
  r.toggle2 = await outcome('plugin:window|internal_toggle_maximize');
  r.maximizedAfter2 = await waitMaximized(false);
  // The restored size arrives with the window manager's configure event.
  for (let i = 0; i < 100; i++) {
    r.innerSizeRestored = await outcome('plugin:window|inner_size');
    if (JSON.stringify(r.innerSizeRestored) === JSON.stringify(r.innerSize)) break;
    await sleep(50);
  }

  r.version = await outcome('plugin:app|version');
  r.name = await outcome('plugin:app|name');
  r.bridgeVersion = await outcome('plugin:app|bridge_version');
  r.identifier = await outcome('plugin:app|identifier');
  r.bundleType = await outcome('plugin:app|bundle_type');
  r.registerListener = await outcome('plugin:app|register_listener',
                                     {event: 'back-button', handler: '__CHANNEL__:12345'});
  r.removeListener = await outcome('plugin:app|remove_listener', {event: 'back-button', channelId: 12345});
  r.notGranted = await outcome('plugin:window|set_title', {value: 'changed'});
  r.titleAfter = await outcome('plugin:window|title');
  report(r);
})();
