"""The application menu bar of the main window: what it holds, its keys,
and what its commands do."""

import time

import desktop as d
import harness as h

PRODUCT = "Halvex坐席工作台"

# (label as shown, GTK's "mnemonic;;accelerator"); None is a separator.
MENU_BAR = [
    (PRODUCT, [(f"About {PRODUCT}", ""), None, (f"Hide {PRODUCT}", ""), None,
               (f"Quit {PRODUCT}", ";;<Primary>q")]),
    ("File", [("Close Window", "l;;<Primary>w")]),
    ("Edit", [("Undo", ";;<Primary>z"), ("Redo", ";;<Primary><Shift>z"), None,
              ("Cut", "t;;<Primary>x"), ("Copy", "c;;<Primary>c"), ("Paste", "p;;<Primary>v"),
              ("Select All", "a;;<Primary>a")]),
    ("View", [("Toggle Full Screen", ";;F11")]),
    ("Window", [("Minimize", "m;;<Primary>m"), ("Zoom", ""), None, ("Close Window", "l;;<Primary>w")]),
    ("Help", []),
]

# A text field that reports its value on every change.
FIELD_PAGE = """<!doctype html>
<html><head><meta charset="utf-8"><title>field</title></head>
<body><input id="f" autocomplete="off">
<script>
const f = document.getElementById('f');
f.addEventListener('input', () => {
  fetch('/field?v=' + encodeURIComponent(f.value), {cache: 'no-store'}).catch(() => {});
});
addEventListener('load', () => { f.focus(); fetch('/loaded?load=field').catch(() => {}); });
</script></body></html>
"""


def EDIT(label):
    return ("Edit", label)


class MenuBarTestCase(h.ShellTestCase):

    def setUp(self):
        super().setUp()
        # A host shows the status-bar icon, so a close request hides.
        watcher = d.Watcher()
        self.addCleanup(watcher.stop)
        self.watcher = watcher

    def start_active_shell(self):
        shell, wid, load = self.start_loaded_shell()
        h.wait_until(lambda: h.active_window() == wid, 10, "the shell's window to be active")
        return shell, wid, load

    def menu_item(self, shell, submenu, label):
        bar = d.a11y_find(d.a11y_app(shell.pid), "menu bar")
        menu = next(m for m in d.a11y_children(bar) if m.get_name() == submenu)
        return next(i for i in d.a11y_children(menu) if i.get_name() == label)

    def show_again(self, wid):
        self.watcher.wait_item().call("Activate", 0, 0)
        h.wait_until(lambda: h.is_mapped(wid) and h.active_window() == wid, 10, "the window back in front")


class Contents(MenuBarTestCase):

    def test_six_submenus_in_order_with_labels_mnemonics_and_keys(self):
        shell, _, _ = self.start_loaded_shell()
        bar = d.a11y_find(d.a11y_app(shell.pid), "menu bar")
        found = []
        for menu in d.a11y_children(bar):
            items = [None if i.get_role_name() == "separator" else (i.get_name(), d.a11y_key_binding(i))
                     for i in d.a11y_children(menu)]
            found.append((menu.get_name(), items))
        self.assertEqual(found, MENU_BAR)
        for menu in d.a11y_children(bar):
            for item in d.a11y_children(menu):
                self.assertTrue(item.get_state_set().contains(d.Atspi.StateType.SENSITIVE),
                                f"{item.get_name()} is enabled")


class Keys(MenuBarTestCase):

    def test_ctrl_w_hides_and_the_page_keeps_running(self):
        shell, wid, load = self.start_active_shell()
        d.key("ctrl+w")
        h.wait_until(lambda: not h.is_mapped(wid), 10, "Ctrl+W to hide the window")
        self.assertNotEqual(d.wm_state(wid), "Iconic")
        hidden_at = time.monotonic()
        self.server.wait_for("/beat", 20, lambda r: r.get("load") == load, count=2, since=hidden_at)
        self.assertTrue(shell.alive())

    def test_ctrl_q_ends_with_status_0(self):
        shell, _, _ = self.start_active_shell()
        d.key("ctrl+q")
        self.assertEqual(shell.wait(15), 0, shell.stderr())

    def test_window_keys(self):
        shell, wid, _ = self.start_active_shell()
        d.key("F11")
        h.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in d.net_wm_state(wid), 10, "F11 to go full screen")
        d.key("F11")
        h.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" not in d.net_wm_state(wid), 10, "F11 to leave full screen")
        d.key("ctrl+m")
        h.wait_until(lambda: d.wm_state(wid) == "Iconic", 10, "Ctrl+M to minimise")
        self.assertTrue(shell.alive())

    def test_edit_keys_act_once_on_the_focused_field(self):
        self.server.app_html = FIELD_PAGE
        self.addCleanup(setattr, self.server, "app_html", h.TEST_PAGE)
        shell, _, _ = self.start_active_shell()

        def expect(value):
            # An empty value arrives as "v=", which the server's query parsing drops.
            try:
                self.server.wait_for("/field", 10, lambda r: r.get("v", "") == value, since=self.mark)
            except AssertionError:
                seen = [r.get("v", "") for r in self.server.requests("/field", since=self.mark)]
                raise AssertionError(f"field never read {value!r}; it read {seen}") from None
            self.mark = time.monotonic()

        self.mark = 0
        d.type_text("hello")
        expect("hello")
        steps = [
            (["ctrl+a", "ctrl+x"], "", "select all, cut"),
            (["ctrl+v"], "hello", "paste"),
            (["ctrl+v"], "hellohello", "a second paste adds one copy, not two"),
            (["ctrl+z"], "hello", "undo"),
            (["ctrl+shift+z"], "hellohello", "redo"),
            (["ctrl+a", "ctrl+c", "End", "ctrl+v"], "hellohellohellohello", "copy, paste"),
            # The same commands chosen from the Edit menu.
            ([EDIT("Select All"), EDIT("Cut")], "", "menu: select all, cut"),
            ([EDIT("Paste"), EDIT("Paste")], "hellohellohellohello" * 2, "menu: paste twice"),
            ([EDIT("Undo")], "hellohellohellohello", "menu: undo"),
            ([EDIT("Redo")], "hellohellohellohello" * 2, "menu: redo"),
            # Nothing to see until the copy is pasted; menu clicks travel over the
            # accessibility bus, so let them land before the keys come.
            ([EDIT("Select All"), EDIT("Copy")], None, "menu: copy"),
            (["End", "ctrl+v"], "hellohellohellohello" * 4, "menu: copy, then paste"),
        ]
        for actions, value, what in steps:
            with self.subTest(what):
                for action in actions:
                    if isinstance(action, tuple):
                        d.a11y_click(self.menu_item(shell, *action))
                    else:
                        d.key(action)
                if value is None:
                    time.sleep(0.5)
                else:
                    expect(value)
        self.assertTrue(shell.alive())


class Commands(MenuBarTestCase):
    """Items chosen from the menu bar, as a user clicks them."""

    def test_window_commands(self):
        shell, wid, _ = self.start_active_shell()

        d.a11y_click(self.menu_item(shell, "Window", "Zoom"))
        h.wait_until(lambda: {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"} <= d.net_wm_state(wid),
                     10, "Zoom to maximise")
        d.a11y_click(self.menu_item(shell, "Window", "Zoom"))
        h.wait_until(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" not in d.net_wm_state(wid), 10, "Zoom to restore")

        d.a11y_click(self.menu_item(shell, "View", "Toggle Full Screen"))
        h.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" in d.net_wm_state(wid), 10, "full screen")
        d.a11y_click(self.menu_item(shell, "View", "Toggle Full Screen"))
        h.wait_until(lambda: "_NET_WM_STATE_FULLSCREEN" not in d.net_wm_state(wid), 10, "full screen off")

        for submenu, label in [("File", "Close Window"), ("Window", "Close Window"), (PRODUCT, f"Hide {PRODUCT}")]:
            with self.subTest(f"{submenu} > {label}"):
                d.a11y_click(self.menu_item(shell, submenu, label))
                h.wait_until(lambda: not h.is_mapped(wid), 10, f"{label} to hide the window")
                self.assertNotEqual(d.wm_state(wid), "Iconic")
                self.show_again(wid)

        d.a11y_click(self.menu_item(shell, "Window", "Minimize"))
        h.wait_until(lambda: d.wm_state(wid) == "Iconic", 10, "Minimize")
        self.assertTrue(shell.alive())

    def test_about_shows_name_version_and_icon_only(self):
        shell, wid, _ = self.start_active_shell()
        d.a11y_click(self.menu_item(shell, PRODUCT, f"About {PRODUCT}"))
        app = d.a11y_app(shell.pid)
        dialog = d.a11y_find(app, "dialog", f"About {PRODUCT}")
        texts, images, stack = [], 0, [dialog]
        while stack:
            node = stack.pop()
            if d.a11y_showing(node):
                if node.get_role_name() == "label" and node.get_name():
                    texts.append(node.get_name())
                if node.get_role_name() in ("icon", "image"):
                    images += 1
            stack.extend(d.a11y_children(node))
        self.assertEqual(sorted(texts), sorted([PRODUCT, "0.1.0"]))
        self.assertEqual(images, 1)
        # The menu-bar item reached no tray behaviour: the window stays, the process runs.
        self.assertTrue(h.is_mapped(wid))
        self.assertTrue(shell.alive())

    def test_quit_ends_with_status_0(self):
        shell, _, _ = self.start_active_shell()
        d.a11y_click(self.menu_item(shell, PRODUCT, f"Quit {PRODUCT}"))
        self.assertEqual(shell.wait(15), 0, shell.stderr())


if __name__ == "__main__":
    h.main()
