// Opens addresses with the system's default program; links that would open a
// new window go there instead.
(function () {
    "use strict";
    const shell = window.__VEMMEL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== "function") {
        return;
    }
    const invoke = shell.core.invoke;

    function open(path, openWith) {
        const args = { path: String(path) };
        if (openWith !== undefined) {
            args.with = String(openWith);
        }
        return invoke("plugin:shell|open", args);
    }

    // Spawning programs is not offered to pages; these keep the namespace's
    // shape and are refused by the access grants.
    class Child {
        constructor(pid) {
            this.pid = pid;
        }
        write(data) {
            return invoke("plugin:shell|stdin_write", { pid: this.pid, buffer: data });
        }
        kill() {
            return invoke("plugin:shell|kill", { cmd: "killChild", pid: this.pid });
        }
    }
    class Command {
        constructor(program, args, options) {
            this.program = String(program);
            this.args = Array.isArray(args) ? args.map(String) : args === undefined ? [] : [String(args)];
            this.options = options || {};
        }
        static create(program, args, options) {
            return new Command(program, args, options);
        }
        execute() {
            return invoke("plugin:shell|execute", {
                program: this.program,
                args: this.args,
                options: this.options,
            });
        }
        spawn() {
            return invoke("plugin:shell|spawn", {
                program: this.program,
                args: this.args,
                options: this.options,
            }).then((pid) => new Child(pid));
        }
    }

    Object.defineProperty(shell, "shell", {
        value: Object.freeze({ open, Command, Child }),
        enumerable: true,
    });

    const opensOutside = /^(https?:\/\/|mailto:|tel:)/;
    document.addEventListener(
        "click",
        (event) => {
            const link = event.target && event.target.closest ? event.target.closest("a") : null;
            if (!link || link.target !== "_blank" || !opensOutside.test(link.href)) {
                return;
            }
            event.preventDefault();
            open(link.href).catch(() => {});
        },
        true,
    );
})();
