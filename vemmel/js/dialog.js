// Native message and file dialogs for the page; alert and confirm become
// native dialogs too.
(function () {
    "use strict";
    const shell = window.__VEMMEL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== "function") {
        return;
    }
    const invoke = shell.core.invoke;

    function messageArgs(message, options) {
        const opts = typeof options === "string" ? { title: options } : options || {};
        return {
            message: String(message),
            title: opts.title === undefined ? null : String(opts.title),
            kind: opts.kind === undefined ? null : String(opts.kind),
            okLabel: opts.okLabel === undefined ? null : String(opts.okLabel),
            cancelLabel: opts.cancelLabel === undefined ? null : String(opts.cancelLabel),
        };
    }

    const dialog = Object.freeze({
        ask: (message, options) => invoke("plugin:dialog|ask", messageArgs(message, options)),
        confirm: (message, options) =>
            invoke("plugin:dialog|confirm", messageArgs(message, options)),
        message: (message, options) =>
            invoke("plugin:dialog|message", messageArgs(message, options)),
        open: (options) => invoke("plugin:dialog|open", { options: options || {} }),
        save: (options) => invoke("plugin:dialog|save", { options: options || {} }),
    });
    Object.defineProperty(shell, "dialog", { value: dialog, enumerable: true });

    window.alert = function (message) {
        invoke("plugin:dialog|message", messageArgs(message === undefined ? "" : message)).catch(
            () => {},
        );
    };
    // The answer arrives later, so the page gets a promise of it.
    window.confirm = function (message) {
        return invoke("plugin:dialog|confirm", messageArgs(message === undefined ? "" : message));
    };
})();
