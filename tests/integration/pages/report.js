// Calls commands through the shell's page-side core and posts what each
// answered to /report of this page's own origin.
async function call(name, args) {
  try {
    return {ok: await window.__VEMMEL__.core.invoke(name, args)};
  } catch (error) {
    return {error: error};
  }
}

async function report(page, results) {
  results.page = page;
  results.href = location.href;
  await fetch('/report', {method: 'POST', body: JSON.stringify(results)});
}

async function commonCalls() {
  return {
    core: typeof (window.__VEMMEL__ && window.__VEMMEL__.core && window.__VEMMEL__.core.invoke),
    mainWorldHandler: typeof (window.webkit && window.webkit.messageHandlers &&
                              window.webkit.messageHandlers.vemmelIpc),
    greet: await call('greet', {name: '世界'}),
    // A granted plug-in command whose argument is refused: answered at once,
    // without a dialog waiting for a user.
    message: await call('plugin:dialog|message', {message: 5}),
  };
}
