// A button over the whole page: a real click asks for the notification
// permission; the answer is reported.
(function () {
  var b = document.createElement('button');
  b.textContent = 'Ask';
  b.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:9';
  b.onclick = function () {
    Notification.requestPermission().then(function (p) { report({ownAsked: p, where: location.origin}); });
  };
  document.body.appendChild(b);
  report({ownLoaded: Notification.permission, where: location.origin});
})();
