// Moves the page's window to a named place on its monitor.
(function () {
    "use strict";
    const shell = window.__VEMMEL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== "function") {
        return;
    }
    const Position = Object.freeze({
        TopLeft: 0,
        TopRight: 1,
        BottomLeft: 2,
        BottomRight: 3,
        TopCenter: 4,
        BottomCenter: 5,
        LeftCenter: 6,
        RightCenter: 7,
        Center: 8,
    });
    function moveWindow(to) {
        return shell.core.invoke("plugin:positioner|move_window", { position: to });
    }
    Object.defineProperty(shell, "positioner", {
        value: Object.freeze({ Position, moveWindow }),
        enumerable: true,
    });
})();
