// Native menus from the application's own origin: a context menu popped up at a
// position, then a menu bar set on the window; the test activates their items
// with real pointer and keyboard input, and each activation arrives here as the
// item's id on its channel. Also: tray commands pass the permission check and
// are not found.
(async function () {
  const internals = window.__BRIDGE_INTERNALS__;
  async function outcome(cmd, args) {
    try {
      return {ok: await internals.invoke(cmd, args || {})};
    } catch (e) {
      return {err: String(e)};
    }
  }
  const received = [];
  function channel() {
    const id = internals.transformCallback((data) => {
      if (data && 'message' in data) received.push(data.message);
    });
    return '__CHANNEL__:' + id;
  }
  async function waitFor(count) {
    const start = Date.now();
    while (received.length < count && Date.now() - start < 60000) {
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  const tray = {};
  for (const command of ['new', 'get_by_id', 'set_tooltip']) {
    tray[command] = await outcome('plugin:tray|' + command, {});
  }

  // A context menu at 40, 40 of the web view.
  const context = await outcome('plugin:menu|new', {kind: 'Menu', handler: channel(), options: {items: [
    {id: 'context-cut', text: 'Cut here', handler: channel()},
  ]}});
  const popup = await outcome('plugin:menu|popup', {rid: context.ok && context.ok[0], kind: 'Menu', window: null,
                                                    at: {Logical: {x: 40, y: 40}}});
  await report({popupShown: true, tray, context, popup});
  await waitFor(1);

  // A menu bar: a plain item at its left, and a submenu with a check item that
  // has a keyboard accelerator.
  const bar = await outcome('plugin:menu|new', {kind: 'Menu', handler: channel(), options: {items: [
    {id: 'bar-go', text: '&Go', handler: channel()},
    {text: '&Tools', items: [
      {id: 'tool-grid', text: 'Grid', checked: false, accelerator: 'Ctrl+Shift+K', handler: channel()},
    ]},
  ]}});
  const set = await outcome('plugin:menu|set_as_window_menu', {rid: bar.ok && bar.ok[0], window: null});
  const again = await outcome('plugin:menu|set_as_window_menu', {rid: bar.ok && bar.ok[0], window: 'main'});
  const unknown = await outcome('plugin:menu|set_as_window_menu', {rid: bar.ok && bar.ok[0], window: 'other'});
  // The bar lies outside the client area: the web view still starts at its
  // corner and fills it, and the page's viewport is that size.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const client = {
    innerSize: await outcome('plugin:window|inner_size'),
    webviewPosition: await outcome('plugin:webview|webview_position'),
    webviewSize: await outcome('plugin:webview|webview_size'),
    viewport: {width: window.innerWidth, height: window.innerHeight},
  };
  await report({barShown: true, afterPopup: received.slice(), bar, set, again, unknown, client});
  await waitFor(3);

  const grid = await outcome('plugin:menu|get', {rid: bar.ok && bar.ok[0], kind: 'Menu', id: 'tool-grid'});
  const checked = grid.ok ? await outcome('plugin:menu|is_checked', {rid: grid.ok[0]}) : grid;
  await report({activated: true, received, checked});
})();
