// The shell's page-side core: window.__VEMMEL__.core.invoke(name, args)
// answers a promise of the command's JSON answer, or rejects with its error
// text. Calls travel as DOM events of this document to the shell's own relay,
// which runs in an isolated script world of the same frame and alone can
// reach the native side; a frame of another origin cannot reach this
// document, so it cannot speak for it.
//
// transformCallback(fn, once) gives a function a number by which the shell
// can call it later (event listeners, hot keys). The shell calls it by
// evaluating, in the relay's world of the top document, a script that
// dispatches a "vemmel:callback" event whose detail is "<id>:<JSON text>"
// written as a string literal; the payload is parsed here and never run. The
// script runs only in the document that made the callback, so a sub-frame's
// callbacks, and those of a document that is gone, are never called.
(function () {
  'use strict';
  var REQUEST = 'vemmel:ipc-request';
  var REPLY = 'vemmel:ipc-reply';
  var CALLBACK = 'vemmel:callback';
  var root = window.__VEMMEL__ || {};
  if (root.core) {
    return;
  }
  var doc = document;
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var pending = new Map();
  var nextId = 1;
  var callbacks = new Map();
  var fillRandom = crypto.getRandomValues.bind(crypto);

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

  doc.addEventListener(CALLBACK, function (event) {
    var text = event.detail;
    if (typeof text !== 'string') {
      return;
    }
    var colon = text.indexOf(':');
    var id = Number(text.slice(0, colon));
    var entry = callbacks.get(id);
    if (!entry) {
      return;
    }
    if (entry.once) {
      callbacks.delete(id);
    }
    var payload;
    try {
      payload = parse(text.slice(colon + 1));
    } catch (error) {
      return;
    }
    try {
      entry.fn(payload);
    } catch (error) {
      setTimeout(function () { throw error; });
    }
  });

  function randomId() {
    var cell = new Uint32Array(1);
    do {
      fillRandom(cell);
    } while (cell[0] === 0 || callbacks.has(cell[0]));
    return cell[0];
  }

  function transformCallback(fn, once) {
    if (typeof fn !== 'function') {
      fn = function () {};
    }
    var id = randomId();
    callbacks.set(id, {fn: fn, once: Boolean(once)});
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(Number(id));
  }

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

  // The engine's requests for new windows name no frame; this frame's relay
  // tells the shell which frame makes them. Links and forms it sees itself;
  // window.open, document.open with three arguments and form.submit() raise
  // no event, and a click on a link that is in no document does not reach
  // it, so they announce themselves to it before they go on as ever.
  var dispatch = EventTarget.prototype.dispatchEvent;
  var nativeOpen = window.open;
  var nativeDocumentOpen = Document.prototype.open;
  var nativeSubmit = HTMLFormElement.prototype.submit;
  var nativeClick = HTMLElement.prototype.click;
  function announceOpen(url, target) {
    try {
      var call = {
        url: url === undefined ? '' : String(url),
        target: target === undefined ? '' : String(target),
      };
      dispatch.call(doc, new CustomEvent('vemmel:open', {detail: stringify(call)}));
    } catch (error) {
      // An argument that is no text fails below as it would anyway.
    }
  }
  window.open = function open(url, target) {
    announceOpen(url, target);
    return nativeOpen.apply(window, arguments);
  };
  // With three arguments it is window.open of the document's window.
  Document.prototype.open = function open(url, target) {
    if (arguments.length > 2) {
      announceOpen(url, target);
    }
    return nativeDocumentOpen.apply(this, arguments);
  };
  HTMLFormElement.prototype.submit = function submit() {
    if (this instanceof HTMLFormElement) {
      dispatch.call(this, new CustomEvent('vemmel:submit'));
    }
    return nativeSubmit.apply(this, arguments);
  };
  // For a click the relay cannot see: on a link in no document, or one that
  // does not bubble up to the window.
  function announceLink(element) {
    if (element instanceof HTMLAnchorElement || element instanceof HTMLAreaElement) {
      var link = {href: String(element.href), target: element.getAttribute('target')};
      dispatch.call(doc, new CustomEvent('vemmel:link', {detail: stringify(link)}));
    }
  }
  HTMLElement.prototype.click = function click() {
    if (!this.isConnected) {
      announceLink(this);
    }
    return nativeClick.apply(this, arguments);
  };
  // A click event of the page's own making follows a link as well.
  EventTarget.prototype.dispatchEvent = function dispatchEvent(event) {
    if (event instanceof MouseEvent && event.type === 'click' &&
        (!this.isConnected || !event.bubbles)) {
      announceLink(this);
    }
    return dispatch.apply(this, arguments);
  };

  Object.defineProperty(root, 'core', {
    value: Object.freeze({
      invoke: invoke,
      transformCallback: transformCallback,
      unregisterCallback: unregisterCallback,
    }),
    enumerable: true,
  });
  window.__VEMMEL__ = root;
})();
