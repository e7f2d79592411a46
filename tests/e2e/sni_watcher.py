"""A minimal org.kde.StatusNotifierWatcher for the end-to-end tests.

Usage: sni_watcher.py [--no-host]

Owns org.kde.StatusNotifierWatcher on the session bus, keeps the list of
registered items (as "bus-name/object-path", dropping an item when its bus
name goes away) and, unless --no-host is given, reports that a
StatusNotifierHost is registered, as a panel that shows icons would. Prints
"ready" on stdout once the name is owned. Runs until killed.
"""

import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

NAME = "org.kde.StatusNotifierWatcher"
PATH = "/StatusNotifierWatcher"
XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
</interface></node>"""


class Watcher:
    def __init__(self, host):
        self.host = host
        self.items = {}  # "name/path" -> watch id
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        info = Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0]
        self.bus.register_object(PATH, info, self.on_call, self.on_get, None)
        Gio.bus_own_name_on_connection(self.bus, NAME, Gio.BusNameOwnerFlags.DO_NOT_QUEUE,
                                       self.on_acquired, self.on_lost)

    def on_acquired(self, *_):
        print("ready", flush=True)

    def on_lost(self, *_):
        print("name lost", file=sys.stderr, flush=True)
        sys.exit(3)

    def emit(self, signal, params=None):
        self.bus.emit_signal(None, PATH, NAME, signal, params)

    def on_call(self, bus, sender, path, iface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            service = params.unpack()[0]
            if service.startswith("/"):
                name, obj = sender, service
            else:
                name, obj = service, "/StatusNotifierItem"
            key = f"{name}{obj}"
            if key not in self.items:
                self.items[key] = Gio.bus_watch_name_on_connection(
                    bus, name, Gio.BusNameWatcherFlags.NONE, None,
                    lambda *_a, k=key: self.drop(k))
                self.emit("StatusNotifierItemRegistered", GLib.Variant("(s)", (key,)))
            invocation.return_value(None)
        elif method == "RegisterStatusNotifierHost":
            invocation.return_value(None)
        else:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.UnknownMethod", method)

    def drop(self, key):
        watch = self.items.pop(key, None)
        if watch is not None:
            Gio.bus_unwatch_name(watch)
            self.emit("StatusNotifierItemUnregistered", GLib.Variant("(s)", (key,)))

    def on_get(self, bus, sender, path, iface, prop):
        if prop == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", sorted(self.items))
        if prop == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", self.host)
        if prop == "ProtocolVersion":
            return GLib.Variant("i", 0)
        return None


if __name__ == "__main__":
    watcher = Watcher(host="--no-host" not in sys.argv[1:])
    GLib.MainLoop().run()
