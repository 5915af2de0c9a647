"""A stand-in desktop notification server on the test's private bus.

Run on its own it owns org.freedesktop.Notifications on the session bus of
DBUS_SESSION_BUS_ADDRESS, announces the capabilities given on the command
line, writes one JSON line per Notify or CloseNotification call to the log
file, and prints "ready" once it owns the name.

Tests use NotificationServer, which starts and stops such a process:

    server = NotificationServer(desktop, workdir, capabilities=["body", "body-markup"])
    server.start()
    ...
    server.wait_for_notify(lambda call: call["summary"] == "Hello")
"""

import argparse
import json
import os
import subprocess
import sys

INTERFACE_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities">
      <arg type="as" name="capabilities" direction="out"/>
    </method>
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/>
      <arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/>
      <arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/>
      <arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/>
      <arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification">
      <arg type="u" name="id" direction="in"/>
    </method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/>
      <arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/>
      <arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed">
      <arg type="u" name="id"/>
      <arg type="u" name="reason"/>
    </signal>
  </interface>
</node>
"""


def serve(log_path, capabilities):
    from gi.repository import Gio, GLib

    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE_XML)
    state = {"next_id": 1}

    def record(entry):
        with open(log_path, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def on_call(connection, sender, path, interface, method, parameters, invocation):
        if method == "GetCapabilities":
            record({"method": method})
            invocation.return_value(GLib.Variant("(as)", (capabilities,)))
        elif method == "Notify":
            app_name, replaces_id, icon, summary, body, actions, hints, timeout = parameters.unpack()
            id_ = state["next_id"]
            state["next_id"] += 1
            record({"method": method, "id": id_, "app_name": app_name, "replaces_id": replaces_id,
                    "app_icon": icon, "summary": summary, "body": body, "actions": actions,
                    "expire_timeout": timeout})
            invocation.return_value(GLib.Variant("(u)", (id_,)))
        elif method == "CloseNotification":
            (id_,) = parameters.unpack()
            record({"method": method, "id": id_})
            invocation.return_value(None)
            connection.emit_signal(None, path, interface, "NotificationClosed",
                                   GLib.Variant("(uu)", (id_, 3)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "tests", "1", "1.2")))

    def on_bus(connection, name):
        connection.register_object("/org/freedesktop/Notifications", node.interfaces[0],
                                   on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    def on_lost(connection, name):
        sys.exit("lost the name " + name)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.Notifications",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
    GLib.MainLoop().run()


class NotificationServer:
    """The stand-in server as a child process of the test, on the desktop's bus."""

    def __init__(self, desktop, workdir, capabilities=("body",)):
        self.desktop = desktop
        self.log_path = os.path.join(workdir, "notifications.log")
        self.capabilities = list(capabilities)
        self.process = None

    def start(self):
        import harness
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.desktop.bus_address)
        env.pop("DISPLAY", None)
        self.process = harness.Process(
            "notification server",
            ["/usr/bin/python3", os.path.abspath(__file__), "--log", self.log_path,
             "--capabilities", ",".join(self.capabilities)],
            env=env, stdout=subprocess.PIPE, stderr=None)
        line = harness._read_line(self.process.popen.stdout.fileno(), 20, "the notification server")
        if line != "ready":
            raise RuntimeError("the notification server said " + repr(line))
        return self

    def stop(self):
        if self.process is not None:
            self.process.stop()
            self.process.popen.stdout.close()
            self.process = None

    def calls(self, method=None):
        """The calls received so far, in order; only those of `method` if given."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8") as log:
            entries = [json.loads(line) for line in log if line.strip()]
        return [entry for entry in entries if method is None or entry["method"] == method]

    def wait_for_notify(self, predicate=lambda call: True, timeout=20):
        import harness
        return harness.wait_for(
            lambda: next((call for call in self.calls("Notify") if predicate(call)), None),
            timeout=timeout, message=lambda: f"a Notify call; received {self.calls()}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--log", required=True)
    parser.add_argument("--capabilities", default="body")
    args = parser.parse_args()
    serve(args.log, [c for c in args.capabilities.split(",") if c])


if __name__ == "__main__":
    main()
