// The shell's relay between a frame's page-side core and the native side.
// It runs in the shell's isolated script world, where the page's own scripts
// cannot reach it, so what it reports about its frame (address and origin)
// is the engine's, not the page's.
//
// Each document gets a token of its own, sent with every message. The shell
// calls back into a document with a script run in this world that first
// compares the token, so a call meant for a document that is gone does
// nothing in the one that replaced it.
(function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers.vemmelIpc;
  if (!channel) {
    return;
  }
  var cells = new Uint32Array(4);
  crypto.getRandomValues(cells);
  var token = Array.prototype.map.call(cells, function (cell) {
    return ('0000000' + cell.toString(16)).slice(-8);
  }).join('');
  self.vemmelDocument = token;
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
      document: token,
    }).then(function (reply) {
      answer(typeof reply === 'string' ? reply : JSON.stringify({error: 'no answer from the shell'}));
    }, function (error) {
      answer(JSON.stringify({error: String(error && error.message ? error.message : error)}));
    });
  }, true);
})();
