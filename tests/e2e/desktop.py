"""Desktop pieces the tray and menu tests talk to: a StatusNotifierWatcher
(sni_watcher.py) and the item it lists, an XEmbed tray (trayer), the
accessibility tree of the shell's widgets, and window-manager states.

Runs inside session.sh, next to harness.py; needs python3-gi (Gio, Atspi),
trayer, xdotool, xwininfo and xprop.
"""

import os
import re
import select
import subprocess
import sys
import time

import gi

gi.require_version("Gio", "2.0")
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

import harness as h  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLTIP = "Halvex 坐席工作台"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"


# --------------------------------------------------------------------------
# Session bus

def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(dest, path, iface, method, signature=None, args=None, timeout=5):
    params = GLib.Variant(signature, args) if signature else None
    reply = bus().call_sync(dest, path, iface, method, params, None, Gio.DBusCallFlags.NONE,
                            int(timeout * 1000), None)
    return reply.unpack() if reply else None


def get_property(dest, path, iface, name):
    return call(dest, path, "org.freedesktop.DBus.Properties", "Get", "(ss)", (iface, name))[0]


class Watcher:
    """sni_watcher.py as a child process; host=False: no StatusNotifierHost."""

    def __init__(self, host=True):
        argv = [sys.executable, os.path.join(HERE, "sni_watcher.py")] + ([] if host else ["--no-host"])
        self.proc = subprocess.Popen(argv, stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([self.proc.stdout], [], [], 15)
        if not ready or self.proc.stdout.readline().strip() != "ready":
            self.stop()
            raise AssertionError("the test StatusNotifierWatcher did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)
        self.proc.stdout.close()

    def items(self):
        return get_property("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                            "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems")

    def wait_item(self, timeout=30):
        key = h.wait_until(self.items, timeout, "a StatusNotifierItem to register")
        if len(key) != 1:
            raise AssertionError(f"expected one registered item, got {key}")
        return Item(key[0])


class Item:
    """A registered StatusNotifierItem, by its "bus-name/path" key."""

    def __init__(self, key):
        i = key.index("/")
        self.name, self.path = key[:i], key[i:]

    def prop(self, name):
        return get_property(self.name, self.path, ITEM_IFACE, name)

    def call(self, method, *args):
        sig = "(is)" if method == "Scroll" else "(ii)"
        return call(self.name, self.path, ITEM_IFACE, method, sig, args)

    def menu(self, method, signature=None, args=None):
        return call(self.name, self.prop("Menu"), MENU_IFACE, method, signature, args)

    def layout(self):
        """[(number, properties)] of the root's children."""
        _revision, (_root, _props, children) = self.menu("GetLayout", "(iias)", (0, -1, []))
        return [(number, props) for number, props, _grandchildren in children]

    def number_of(self, label):
        for number, props in self.layout():
            if props.get("label") == label:
                return number
        raise AssertionError(f"no menu item labelled {label!r}")

    def event(self, number, event_id):
        self.menu("Event", "(isvu)", (number, event_id, GLib.Variant("s", ""), 0))


# --------------------------------------------------------------------------
# XEmbed tray

class XTray:
    """trayer, a small X system tray, at the bottom right of the screen."""

    def __init__(self):
        self.proc = subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
             "--height", "32", "--expand", "false"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        h.wait_until(lambda: _tree_lines('"panel"'), 15, "trayer's panel window")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)

    def icon_centre(self, title=TOOLTIP, timeout=30):
        """Screen position of the centre of the docked icon window named title."""
        def find():
            for line in _tree_lines(f'"{title}"'):
                m = re.search(r"\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", line)
                if m and int(m.group(1)) < 100:
                    w, hgt, x, y = map(int, m.groups())
                    return x + w // 2, y + hgt // 2
            return None
        return h.wait_until(find, timeout, f"an icon {title!r} docked in the tray")


def _tree_lines(needle):
    out = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if needle in line]


# --------------------------------------------------------------------------
# Input and window states

def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True, timeout=10)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True, timeout=30)


def click(x, y, button):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True, timeout=10)


def wm_state(wid):
    """ICCCM state the WM set: 'Normal', 'Iconic' or None (withdrawn)."""
    m = re.search(r"window state:\s*(\w+)", h._xprop(wid, "WM_STATE"))
    return m.group(1) if m else None


def net_wm_state(wid):
    return set(re.findall(r"_NET_WM_STATE_\w+", h._xprop(wid, "_NET_WM_STATE")))


def popup_menus():
    """Mapped pop-up menu windows on the screen."""
    out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    found = []
    for m in re.finditer(r"^\s+(0x[0-9a-f]+)", out, re.M):
        wid = int(m.group(1), 16)
        if "POPUP_MENU" in h._xprop(wid, "_NET_WM_WINDOW_TYPE") and h.window_exists(wid) and h.is_mapped(wid):
            found.append(wid)
    return found


# --------------------------------------------------------------------------
# Accessibility tree (AT-SPI): what the widgets say about themselves

def a11y_app(pid, timeout=30):
    def find():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                return app
        return None
    return h.wait_until(find, timeout, f"pid {pid} on the accessibility bus")


def a11y_find(root, role, name=None, timeout=10):
    """First descendant with that role (and name), breadth first; web content is skipped."""
    def find():
        queue = [root]
        while queue:
            node = queue.pop(0)
            if node.get_role_name() == role and (name is None or node.get_name() == name):
                return node
            if node.get_role_name() == "document web":
                continue
            queue.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        return None
    return h.wait_until(find, timeout, f"a {role} {name or ''} in the accessibility tree")


def a11y_children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def a11y_showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def a11y_click(node):
    """The widget's first action ("click" for a menu item), as a user would choose it."""
    Atspi.Action.do_action(node, 0)


def a11y_key_binding(node):
    """GTK's "mnemonic;;accelerator" text, e.g. "l;;<Primary>w"."""
    return Atspi.Action.get_key_binding(node, 0)
