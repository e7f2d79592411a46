"""The status-bar icon: as a StatusNotifierItem, as an XEmbed icon, and
without any host; and the single running instance."""

import os
import time

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

import desktop as d  # noqa: E402
import harness as h  # noqa: E402

ICON_PNG = os.path.join(h.HERE, "..", "..", "resources", "icons", "32x32.png")
PRODUCT = "Halvex坐席工作台"


def argb_of_png(path):
    """The PNG's pixels as A,R,G,B bytes, the order StatusNotifierItem wants."""
    pixbuf = GdkPixbuf.Pixbuf.new_from_file(path)
    assert pixbuf.get_has_alpha() and pixbuf.get_n_channels() == 4
    data, stride = pixbuf.get_pixels(), pixbuf.get_rowstride()
    out = bytearray()
    for y in range(pixbuf.get_height()):
        row = data[y * stride:y * stride + pixbuf.get_width() * 4]
        for x in range(0, len(row), 4):
            r, g, b, a = row[x:x + 4]
            out += bytes((a, r, g, b))
    return bytes(out)


class TrayTestCase(h.ShellTestCase):

    def watcher(self, host=True):
        watcher = d.Watcher(host)
        self.addCleanup(watcher.stop)
        return watcher

    def close_and_expect_hidden(self, wid):
        h.close_via_wm(wid)
        h.wait_until(lambda: not h.is_mapped(wid), 10, "the window to be hidden")
        self.assertNotEqual(d.wm_state(wid), "Iconic", "hidden, not minimised")
        self.assertNotIn(wid, h.client_list())

    def close_and_expect_minimised(self, wid):
        h.close_via_wm(wid)
        h.wait_until(lambda: d.wm_state(wid) == "Iconic", 10, "the window to be minimised")
        self.assertIn(wid, h.client_list(), "a minimised window stays with the window manager")

    def expect_in_front(self, wid, what):
        h.wait_until(lambda: h.is_mapped(wid) and d.wm_state(wid) == "Normal" and h.active_window() == wid,
                     10, f"the window mapped and active after {what}")


class StatusNotifier(TrayTestCase):

    def test_item_shows_the_icon_tooltip_and_tray_menu(self):
        watcher = self.watcher()
        shell, wid, _ = self.start_loaded_shell()
        item = watcher.wait_item()
        self.assertTrue(item.name.startswith("org.kde.StatusNotifierItem-"), item.name)

        self.assertEqual(item.prop("Category"), "ApplicationStatus")
        self.assertEqual(item.prop("Status"), "Active")
        self.assertEqual(item.prop("Id"), PRODUCT)
        self.assertEqual(item.prop("Title"), PRODUCT)
        self.assertIs(item.prop("ItemIsMenu"), True)
        self.assertEqual(item.prop("IconName"), "", "the pixmap is the image, not a themed icon")
        _icon_name, _icons, tip_title, tip_text = item.prop("ToolTip")
        self.assertEqual((tip_title, tip_text), (d.TOOLTIP, ""))

        # The built-in 32 x 32 icon in its own colours, in the byte order hosts read.
        pixmaps = item.prop("IconPixmap")
        self.assertEqual([(w, hgt) for w, hgt, _ in pixmaps], [(32, 32)])
        self.assertEqual(bytes(pixmaps[0][2]), argb_of_png(ICON_PNG))

        self.assertEqual(d.get_property(item.name, item.prop("Menu"), d.MENU_IFACE, "Version"), 3)
        layout = item.layout()
        self.assertEqual([props.get("label") for _, props in layout], ["显示工作台", "退出"])
        for _, props in layout:
            self.assertNotIn("type", props, "no separator")
            self.assertNotIn("children-display", props, "no submenu")
            self.assertNotIn("toggle-type", props, "no check mark")
            self.assertNotIn("icon-name", props)
            self.assertNotIn("shortcut", props, "no key equivalent")
            self.assertIs(props.get("enabled", True), True)

        # A host shows the icon, so closing hides the window.
        self.close_and_expect_hidden(wid)
        self.assertTrue(shell.alive())

    def test_every_host_click_brings_the_hidden_window_back_in_front(self):
        watcher = self.watcher()
        shell, wid, load = self.start_loaded_shell()
        item = watcher.wait_item()
        show = item.number_of("显示工作台")
        clicks = {
            "Activate (left click)": lambda: item.call("Activate", 10, 10),
            "SecondaryActivate (middle click)": lambda: item.call("SecondaryActivate", 10, 10),
            "ContextMenu (right click)": lambda: item.call("ContextMenu", 10, 10),
            "AboutToShow of the menu": lambda: item.menu("AboutToShow", "(i)", (0,)),
            "opened event of the menu": lambda: item.event(0, "opened"),
            "clicked on 显示工作台": lambda: item.event(show, "clicked"),
        }
        for name, click in clicks.items():
            with self.subTest(name):
                self.close_and_expect_hidden(wid)
                click()
                self.expect_in_front(wid, name)
        # Other menu events and scrolling leave a hidden window hidden.
        self.close_and_expect_hidden(wid)
        item.event(show, "hovered")
        item.event(0, "closed")
        item.call("Scroll", 3, "vertical")
        time.sleep(0.5)
        self.assertFalse(h.is_mapped(wid))
        # The same page all along.
        self.assertEqual({r.get("load") for r in self.server.requests("/loaded")}, {load})
        self.assertTrue(shell.alive())

    def test_quit_item_ends_the_process_with_status_0_while_hidden(self):
        watcher = self.watcher()
        shell, wid, _ = self.start_loaded_shell()
        item = watcher.wait_item()
        self.close_and_expect_hidden(wid)
        item.event(item.number_of("退出"), "clicked")
        self.assertEqual(shell.wait(15), 0, shell.stderr())

    def test_item_registers_with_every_watcher_that_appears_later(self):
        shell, wid, _ = self.start_loaded_shell()
        # No watcher and no X tray yet: nothing shows an icon.
        self.close_and_expect_minimised(wid)

        # A panel starts: the icon appears, a click restores the minimised
        # window, and from now on closing hides it.
        first = self.watcher()
        first.wait_item().call("Activate", 0, 0)
        self.expect_in_front(wid, "Activate while minimised")
        self.close_and_expect_hidden(wid)

        # The panel restarts: the item comes back on the new watcher.
        first.stop()
        second = self.watcher()
        second.wait_item().call("Activate", 0, 0)
        self.expect_in_front(wid, "Activate on the new watcher")
        self.assertTrue(shell.alive())

    def test_a_watcher_without_any_host_shows_no_icon(self):
        watcher = self.watcher(host=False)
        shell, wid, _ = self.start_loaded_shell()
        watcher.wait_item()
        self.close_and_expect_minimised(wid)
        self.assertTrue(shell.alive())


class XEmbedFallback(TrayTestCase):

    def test_without_a_watcher_the_icon_docks_in_the_x_tray(self):
        tray = d.XTray()
        self.addCleanup(tray.stop)
        shell, wid, _ = self.start_loaded_shell()
        x, y = tray.icon_centre()
        # Docked, so closing hides rather than minimises.
        self.close_and_expect_hidden(wid)

        # Left press: the window comes back and the menu opens.
        d.click(x, y, 1)
        self.expect_in_front(wid, "a left click")
        h.wait_until(d.popup_menus, 5, "the tray menu to open")
        d.key("Escape")
        h.wait_until(lambda: not d.popup_menus(), 5, "the tray menu to close")

        # Middle: back without a menu.
        self.close_and_expect_hidden(wid)
        d.click(x, y, 2)
        self.expect_in_front(wid, "a middle click")
        time.sleep(0.3)
        self.assertEqual(d.popup_menus(), [])

        # Right: back, menu open; its second item quits.
        self.close_and_expect_hidden(wid)
        d.click(x, y, 3)
        self.expect_in_front(wid, "a right click")
        h.wait_until(d.popup_menus, 5, "the tray menu to open")
        d.key("Down", "Down", "Return")
        self.assertEqual(shell.wait(15), 0, shell.stderr())


    def test_without_a_session_bus_the_x_tray_icon_still_serves(self):
        tray = d.XTray()
        self.addCleanup(tray.stop)
        shell = self.start_shell(env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        wid = h.wait_window(shell.pid)
        self.server.wait_for("/loaded", 30)
        x, y = tray.icon_centre()
        self.close_and_expect_hidden(wid)
        d.click(x, y, 2)
        self.expect_in_front(wid, "a middle click")
        self.assertTrue(shell.alive())


class NoHostAtAll(TrayTestCase):

    def test_close_minimises_and_launching_again_restores(self):
        shell, wid, load = self.start_loaded_shell()
        self.close_and_expect_minimised(wid)
        self.assertTrue(shell.alive())

        second = self.start_shell()
        self.assertEqual(second.wait(30), 0, second.stderr())
        self.expect_in_front(wid, "the second launch")
        self.assertEqual(h.windows_of(shell.pid), [wid])
        self.assertEqual({r.get("load") for r in self.server.requests("/loaded")}, {load},
                         "the running page was not reloaded")


class SingleInstance(TrayTestCase):

    def test_a_second_launch_shows_the_hidden_window_and_exits_0(self):
        watcher = self.watcher()
        shell, wid, _ = self.start_loaded_shell()
        watcher.wait_item()
        self.close_and_expect_hidden(wid)

        second = self.start_shell()
        self.assertEqual(second.wait(30), 0, second.stderr())
        self.expect_in_front(wid, "the second launch")
        self.assertEqual(len(watcher.items()), 1, "the second process left no icon behind")
        self.assertEqual(len(self.server.requests(self.server.app_path)), 1, "one page load in all")
        self.assertTrue(shell.alive())


if __name__ == "__main__":
    h.main()
