// The shell's relay between a frame's page-side core and the native side.
// It runs in the shell's isolated script world, where the page's own scripts
// cannot reach it, so what it reports about its frame (address and origin)
// is the engine's, not the page's.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.vemmelIpc;
  if (!channel) {
    return;
  }
  var REQUEST = 'vemmel:ipc-request';
  var REPLY = 'vemmel:ipc-reply';

  document.addEventListener(REQUEST, function (event) {
    var text = event.detail;
    if (typeof text !== 'string') {
      return;
    }
    var colon = text.indexOf(':');
    var id = text.slice(0, colon);
    if (colon <= 0 || !/^[0-9]+$/.test(id)) {
      return;
    }
    function answer(envelope) {
      document.dispatchEvent(new CustomEvent(REPLY, {detail: id + ':' + envelope}));
    }
    channel.postMessage({
      request: text.slice(colon + 1),
      href: String(location.href),
      origin: String(self.origin),
    }).then(function (reply) {
      answer(typeof reply === 'string' ? reply : JSON.stringify({error: 'no answer from the shell'}));
    }, function (error) {
      answer(JSON.stringify({error: String(error && error.message ? error.message : error)}));
    });
  }, true);
})();
