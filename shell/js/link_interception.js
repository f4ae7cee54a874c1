const invoke = (cmd, args) => window.__BRIDGE_INTERNALS__.invoke(cmd, args);
const prefixes = ['http://', 'https://', 'mailto:', 'tel:'];
function attach() {
  const body = document.querySelector('body');
  if (!body) return;
  body.addEventListener('click', (e) => {
    for (let el = e.target; el instanceof Element; el = el.parentElement) {
      if (el.localName !== 'a') continue;
      const href = typeof el.href === 'string' ? el.href : '';
      if (href && prefixes.some((p) => href.startsWith(p)) && el.target === '_blank') {
        invoke('plugin:shell|open', { path: href });
        e.preventDefault();
      }
      return;
    }
  });
}
if (document.readyState === 'complete' || document.readyState === 'interactive') attach();
else window.addEventListener('DOMContentLoaded', attach, true);
