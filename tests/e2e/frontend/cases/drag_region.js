// From the application's own origin: presses on drag regions. The page lays
// out a region (attribute present), a child inside it without the attribute,
// a region switched off with "false", and a done button, at fixed places the
// test clicks with real X input. A window-level listener records every press
// the page itself still sees; presses taken by the drag-region script never
// reach it. In the recording build the commands the presses sent are reported too.
(function () {
  document.body.innerHTML = '';
  document.body.style.margin = '0';
  function box(id, parent, css, attr) {
    const el = document.createElement('div');
    el.id = id;
    el.style.cssText = 'position:absolute;' + css;
    if (attr !== undefined) el.setAttribute('data-bridge-drag-region', attr);
    parent.appendChild(el);
    return el;
  }
  const region = box('region', document.body, 'left:0;top:0;width:400px;height:200px;background:#8ac', '');
  box('child', region, 'left:300px;top:120px;width:100px;height:80px;background:#468');
  box('off', document.body, 'left:0;top:300px;width:400px;height:100px;background:#ca8', 'false');
  box('done', document.body, 'left:0;top:500px;width:400px;height:100px;background:#8c8');

  const seen = [];
  window.addEventListener('mousedown', (e) => {
    seen.push({id: e.target.id, button: e.button, detail: e.detail});
  });
  document.getElementById('done').addEventListener('click', async () => {
    let recorded = null;
    try {
      recorded = await window.__BRIDGE_INTERNALS__.invoke('plugin:recorder|take');
    } catch (e) {
      recorded = String(e);
    }
    report({dragDone: true, seen, recorded});
  });
  report({dragReady: true});
})();
