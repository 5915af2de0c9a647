// The shell's page-side core: window.__VEMMEL__.core.invoke(name, args)
// answers a promise of the command's JSON answer, or rejects with its error
// text. Calls travel as DOM events of this document to the shell's own relay,
// which runs in an isolated script world of the same frame and alone can
// reach the native side; a frame of another origin cannot reach this
// document, so it cannot speak for it.
(function () {
  'use strict';
  var REQUEST = 'vemmel:ipc-request';
  var REPLY = 'vemmel:ipc-reply';
  var root = window.__VEMMEL__ || {};
  if (root.core) {
    return;
  }
  var doc = document;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var pending = new Map();
  var nextId = 1;

  doc.addEventListener(REPLY, function (event) {
    var text = event.detail;
    if (typeof text !== 'string') {
      return;
    }
    var colon = text.indexOf(':');
    var id = Number(text.slice(0, colon));
    var entry = pending.get(id);
    if (!entry) {
      return;
    }
    pending.delete(id);
    var answer;
    try {
      answer = parse(text.slice(colon + 1));
    } catch (error) {
      entry.reject('malformed answer from the shell');
      return;
    }
    if (answer !== null && typeof answer === 'object' &&
        Object.prototype.hasOwnProperty.call(answer, 'error')) {
      entry.reject(answer.error);
    } else {
      entry.resolve(answer === null || typeof answer !== 'object' ? undefined : answer.ok);
    }
  });

  function encode(name, args) {
    if (args instanceof ArrayBuffer) {
      args = new Uint8Array(args);
    }
    if (ArrayBuffer.isView(args)) {
      var bytes = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      return stringify({cmd: name, bytes: Array.from(bytes)});
    }
    return stringify({cmd: name, args: args === undefined ? {} : args});
  }

  function invoke(name, args) {
    return new Promise(function (resolve, reject) {
      var text;
      try {
        text = encode(String(name), args);
      } catch (error) {
        reject(String(error && error.message ? error.message : error));
        return;
      }
      var id = nextId++;
      pending.set(id, {resolve: resolve, reject: reject});
      doc.dispatchEvent(new CustomEvent(REQUEST, {detail: id + ':' + text}));
    });
  }

  Object.defineProperty(root, 'core', {
    value: Object.freeze({invoke: invoke}),
    enumerable: true,
  });
  window.__VEMMEL__ = root;
})();
