// The shell's relay between a frame's page-side core and the native side.
// It runs in the shell's isolated script world, where the page's own scripts
// cannot reach it, so what it reports about its frame (address and origin)
// is the engine's, not the page's.
//
// Each document gets a token of its own, sent with every message. The shell
// calls back into a document with a script run in this world that first
// compares the token, so a call meant for a document that is gone does
// nothing in the one that replaced it.
//
// The engine's requests for new windows name no frame. So the relay tells
// the shell, just before, that its frame is about to make one, for the full
// address the engine will ask for: a click on a link (SVG ones too), or a
// form's submission, aimed at another window, and window.open, document.open
// with three arguments, form.submit() and a click on a link in no document as
// the page-side core reports them ("vemmel:open" on the document with
// {url, target} as JSON, "vemmel:submit" on the form, "vemmel:link" on the
// document with {href, target}). The shell takes the word for the engine's
// next decision only. A frame can speak for itself only, so whatever its
// page does here, it only decides whose request its own is.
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

  // A message is one text, which the shell reads in one piece: a line each
  // for its kind, this document's token, origin and address, then the
  // payload. A serialised address holds no line break, so the payload is all
  // the rest.
  function post(kind, payload) {
    return channel.postMessage(kind + '\n' + token + '\n' + String(self.origin) + '\n' +
                               String(location.href) + '\n' + payload);
  }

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
    post('request', text.slice(colon + 1)).then(function (reply) {
      answer(typeof reply === 'string' ? reply : JSON.stringify({error: 'no answer from the shell'}));
    }, function (error) {
      answer(JSON.stringify({error: String(error && error.message ? error.message : error)}));
    });
  }, true);

  // New windows: a link click or form submission aimed at another window is
  // announced to the shell before the engine asks for that window.
  // Read through the prototypes: a form's controls shadow its own properties.
  var getAttribute = Element.prototype.getAttribute;
  var formAction = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'action').get;
  var formMethod = Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, 'method').get;

  function asciiLower(text) {
    return text.replace(/[A-Z]+/g, function (letters) { return letters.toLowerCase(); });
  }
  // Target keywords compare in ASCII case only; any other name is a window
  // that may not exist.
  function namesAnotherWindow(target) {
    return ['', '_self', '_parent', '_top'].indexOf(asciiLower(target)) < 0;
  }
  function baseTarget() {
    var base = document.querySelector('base[target]');
    return base ? getAttribute.call(base, 'target') : '';
  }
  function targetOf(element, attribute) {
    var own = getAttribute.call(element, attribute);
    return own !== null ? own : baseTarget();
  }
  function parsed(event) {
    try {
      return JSON.parse(event.detail);
    } catch (error) {
      return null;
    }
  }
  function announce(address, form) {
    post(form ? 'form-intent' : 'intent', String(address)).catch(function () {});
  }

  // An SVG link's address may be an XLink one; xlink:show="new" is a new
  // window when it names no target.
  var XLINK = 'http://www.w3.org/1999/xlink';
  var getAttributeNS = Element.prototype.getAttributeNS;
  function announceSvgLink(node) {
    var href = getAttribute.call(node, 'href');
    if (href === null) {
      href = getAttributeNS.call(node, XLINK, 'href');
    }
    if (href === null) {
      return;
    }
    var target = getAttribute.call(node, 'target') || '';
    if (target === '' && getAttributeNS.call(node, XLINK, 'show') === 'new') {
      target = '_blank';
    }
    if (!namesAnotherWindow(target || baseTarget())) {
      return;
    }
    try {
      announce(new URL(href.trim(), node.baseURI).href, false);
    } catch (error) {
      // No address, no navigation.
    }
  }

  // After the page's own listeners: a click it cancelled opens nothing.
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented) {
      return;
    }
    var path = event.composedPath();
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node instanceof HTMLAnchorElement || node instanceof HTMLAreaElement) {
        if (getAttribute.call(node, 'href') !== null &&
            namesAnotherWindow(targetOf(node, 'target'))) {
          announce(node.href, false);
        }
        return;
      }
      if (node instanceof SVGAElement) {
        announceSvgLink(node);
        return;
      }
    }
  });

  function crlf(text) {
    return text.replace(/\r\n|\r|\n/g, '\r\n');
  }
  // The form's data as a GET puts it in the query. The form's formdata
  // listeners run for it as they do again for the submission itself.
  function encodedData(form, submitter) {
    var data;
    try {
      data = submitter ? new FormData(form, submitter) : new FormData(form);
    } catch (error) {
      data = new FormData(form);
    }
    var pairs = new URLSearchParams();
    data.forEach(function (value, name) {
      pairs.append(crlf(name), crlf(typeof value === 'string' ? value : value.name));
    });
    return pairs.toString();
  }
  // The address the engine will ask for: a GET's action with the form's data
  // as its query, a POST's action as it is; a dialog form goes nowhere.
  function submissionAddress(form, submitter) {
    var own = function (attribute) {
      return submitter && getAttribute.call(submitter, attribute) !== null;
    };
    var method = own('formmethod') ? submitter.formMethod : formMethod.call(form);
    var action = own('formaction') ? submitter.formAction : formAction.call(form);
    if (method === 'dialog') {
      return null;
    }
    if (method !== 'get') {
      return action;
    }
    var url = new URL(action);
    var fragment = url.hash;
    url.hash = '';
    url.search = '';
    return url.href + '?' + encodedData(form, submitter) + fragment;
  }

  function submitted(form, submitter) {
    var chosen = submitter && getAttribute.call(submitter, 'formtarget') !== null;
    if (!namesAnotherWindow(chosen ? getAttribute.call(submitter, 'formtarget')
                                   : targetOf(form, 'target'))) {
      return;
    }
    var address;
    try {
      address = submissionAddress(form, submitter);
    } catch (error) {
      return;
    }
    if (address !== null) {
      announce(address, true);
    }
  }
  window.addEventListener('submit', function (event) {
    if (!event.defaultPrevented && event.target instanceof HTMLFormElement) {
      submitted(event.target, event.submitter || null);
    }
  });
  window.addEventListener('vemmel:submit', function (event) {
    if (event.target instanceof HTMLFormElement) {
      submitted(event.target, null);
    }
  }, true);

  document.addEventListener('vemmel:link', function (event) {
    var link = parsed(event);
    if (!link || typeof link.href !== 'string') {
      return;
    }
    if (namesAnotherWindow(typeof link.target === 'string' ? link.target : baseTarget())) {
      announce(link.href, false);
    }
  }, true);

  document.addEventListener('vemmel:open', function (event) {
    var call = parsed(event);
    if (!call) {
      return;
    }
    var url = typeof call.url === 'string' && call.url !== '' ? call.url : 'about:blank';
    var target = typeof call.target === 'string' ? call.target : '';
    // window.open's empty target is a new window.
    if (target !== '' && !namesAnotherWindow(target)) {
      return;
    }
    var address;
    try {
      address = new URL(url, document.baseURI).href;
    } catch (error) {
      return;
    }
    announce(address, false);
  }, true);
})();
