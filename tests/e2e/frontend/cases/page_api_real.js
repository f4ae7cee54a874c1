// The global page API in the program itself (the test front-end build): the
// same library reaches the real path, image and resources families, and its
// requests pass through the permission check.
(async function () {
  const api = window.__BRIDGE__;
  const out = {realApi: true, keys: Object.keys(api)};
  const settle = (p) => p.then((v) => ({ok: v instanceof Uint8Array ? {Uint8Array: Array.from(v)} : v}),
                               (e) => ({err: String(e)}));
  out.basename = await settle(api.path.basename('C:\\docs\\report.txt', '.txt'));
  out.join = await settle(api.path.join('C:\\docs', '..', 'x', 'a.txt'));
  out.sep = api.path.sep();
  const image = await api.image.Image.new(new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]), 2, 1);
  out.imageClass = image.constructor.name;
  out.size = await settle(image.size());
  out.rgba = await settle(image.rgba());
  out.close = await settle(image.close());
  out.afterClose = await settle(image.rgba());
  out.notAllowed = await settle(api.window.getCurrentWindow().setTitle('x'));
  await report(out);
})();
