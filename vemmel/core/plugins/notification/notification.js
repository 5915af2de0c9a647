// Desktop notifications for the page: the page's Notification becomes one,
// and the namespace offers the rest of the notification commands.
(function () {
    "use strict";
    const shell = window.__VEMMEL__;
    if (!shell || !shell.core || typeof shell.core.invoke !== "function") {
        return;
    }
    const invoke = shell.core.invoke;
    const command = (name) => "plugin:notification|" + name;

    let permission = "default";
    const asPagePermission = (answer) => (answer === "prompt" ? "default" : String(answer));

    function notificationOptions(title, options) {
        const opts = options || {};
        const payload = { title: String(title) };
        for (const key of ["body", "icon", "tag", "lang", "dir", "silent", "sound", "id", "group",
                           "channelId", "actionTypeId", "extra", "largeBody", "summary"]) {
            if (opts[key] !== undefined) {
                payload[key] = opts[key];
            }
        }
        // As a browser does, the page's body is shown as text whatever it is.
        if (payload.body !== undefined && payload.body !== null) {
            payload.body = String(payload.body);
        }
        return payload;
    }

    class PageNotification extends EventTarget {
        constructor(title, options) {
            super();
            this.title = String(title);
            this.options = options || {};
            this.onerror = null;
            this.addEventListener("error", (event) => {
                if (typeof this.onerror === "function") {
                    this.onerror.call(this, event);
                }
            });
            // As a browser tells a page whose notification cannot be shown.
            invoke(command("notify"), { options: notificationOptions(title, options) }).catch(
                () => this.dispatchEvent(new Event("error")),
            );
        }
        static get permission() {
            return permission;
        }
        static requestPermission(callback) {
            const answered = invoke(command("request_permission")).then((answer) => {
                permission = asPagePermission(answer);
                return permission;
            });
            if (typeof callback === "function") {
                answered.then(callback, () => {});
            }
            return answered;
        }
        close() {}
    }
    Object.defineProperty(window, "Notification", {
        value: PageNotification,
        writable: false,
        configurable: true,
    });

    function listen(event, handler) {
        const callback = shell.core.transformCallback
            ? shell.core.transformCallback((payload) => handler(payload))
            : null;
        return invoke(command("register_listener"), { event, handler: callback }).then(
            (channelId) => ({
                unregister: () =>
                    invoke(command("remove_listener"), { event, channelId, handler: callback }),
            }),
        );
    }

    const notification = Object.freeze({
        isPermissionGranted: async () => {
            if (permission !== "default") {
                return permission === "granted";
            }
            return invoke(command("is_permission_granted"));
        },
        requestPermission: () => PageNotification.requestPermission(),
        sendNotification: (options) => {
            const opts = typeof options === "string" ? { title: options } : options || {};
            new PageNotification(opts.title, opts);
        },
        registerActionTypes: (types) => invoke(command("register_action_types"), { types }),
        pending: () => invoke(command("get_pending")),
        cancel: (notifications) => invoke(command("cancel"), { notifications }),
        cancelAll: () => invoke(command("cancel")),
        active: () => invoke(command("get_active")),
        removeActive: (notifications) => invoke(command("remove_active"), { notifications }),
        removeAllActive: () => invoke(command("remove_active")),
        createChannel: (channel) => invoke(command("create_channel"), { ...channel }),
        removeChannel: (id) => invoke(command("delete_channel"), { id }),
        // Pages are not granted the listing of channels; a desktop has none.
        channels: () => invoke(command("channels")),
        onNotificationReceived: (handler) => listen("notification", handler),
        onAction: (handler) => listen("actionPerformed", handler),
    });
    Object.defineProperty(shell, "notification", { value: notification, enumerable: true });
})();
