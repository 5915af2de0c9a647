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
        // Left out (undefined or null) means the dialog's default.
        const text = (value) => (value === undefined || value === null ? null : String(value));
        return {
            message: String(message),
            title: text(opts.title),
            kind: text(opts.kind),
            okLabel: text(opts.okLabel),
            cancelLabel: text(opts.cancelLabel),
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
