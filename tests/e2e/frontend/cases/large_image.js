// The largest image a page may hand over: 1024 x 1024 pixels, every byte 255
// (the longest text a pixel byte takes, "255,"), passes on whichever transport
// the page uses; eight rows more (past the 64 KiB kept for the rest of the
// request) are refused.
(async function () {
  const api = window.__BRIDGE__;
  const settle = (p) => p.then((v) => ({ok: v}), (e) => ({err: String(e)}));
  const side = 1024;
  const out = {largeImage: location.pathname};
  const image = await settle(api.image.Image.new(new Uint8Array(side * side * 4).fill(255), side, side));
  out.largest = image.ok ? await settle(image.ok.size()) : image;
  out.larger = await settle(api.image.Image.new(new Uint8Array(side * (side + 8) * 4).fill(255), side, side + 8));
  await report(out);
})();
