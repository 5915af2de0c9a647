// System-wide hot keys for the page.
(function () {
    "use strict";
    const shell = window.__VEMMEL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== "function") {
        return;
    }
    const invoke = shell.core.invoke;
    const command = (name) => "plugin:global-shortcut|" + name;
    const asList = (shortcuts) => (Array.isArray(shortcuts) ? shortcuts : [shortcuts]).map(String);

    function register(shortcuts, handler) {
        const callback =
            typeof handler === "function" && shell.core.transformCallback
                ? shell.core.transformCallback((event) => handler(event))
                : null;
        return invoke(command("register"), { shortcuts: asList(shortcuts), handler: callback });
    }

    const globalShortcut = Object.freeze({
        register,
        unregister: (shortcuts) => invoke(command("unregister"), { shortcuts: asList(shortcuts) }),
        unregisterAll: () => invoke(command("unregister_all")),
        isRegistered: (shortcut) => invoke(command("is_registered"), { shortcut: String(shortcut) }),
    });
    Object.defineProperty(shell, "globalShortcut", { value: globalShortcut, enumerable: true });
})();
