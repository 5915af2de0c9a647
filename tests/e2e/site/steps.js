// What the stand-in pages do once loaded, for the tests to see and steer.

// Tells the test whether the client stops the context menu on this page:
// report({page, event: "context-menu", prevented}). It waits a little after
// the load, so that the client has handled the finished load first.
window.reportContextMenuOnLoad = function (page) {
  window.addEventListener("load", function () {
    setTimeout(function () {
      const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
      document.body.dispatchEvent(menu);
      report({ page: page, event: "context-menu", prevented: menu.defaultPrevented });
    }, 500);
  });
};

// Asks the site what to do next until it names one of `steps`, then does it.
window.followSteps = function (steps) {
  const poll = function () {
    fetch("/next")
      .then(function (answer) { return answer.text(); })
      .then(function (step) {
        if (Object.prototype.hasOwnProperty.call(steps, step)) {
          steps[step]();
        } else {
          setTimeout(poll, 200);
        }
      })
      .catch(function () { setTimeout(poll, 200); });
  };
  window.addEventListener("load", function () { setTimeout(poll, 500); });
};
