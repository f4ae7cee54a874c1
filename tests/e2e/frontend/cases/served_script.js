// Runs, in this page of the application's own origin, the script the web-app
// host serves at /served-script.js: for tests that write the own-origin page's
// script themselves (the frame-kind test builds its frames here with it).
(function () {
  const s = document.createElement('script');
  s.src = window.webAppOrigin + '/served-script.js';
  document.body.appendChild(s);
})();
