"""The main window: how it opens, what closing it does, how the process ends."""

import os
import signal
import time
import unittest

import desktop
import harness as h

TITLE = "Halvex 坐席工作台"
SIZE = (1280, 860)
MIN_SIZE = (960, 640)
CENTRE_SLACK = 2  # pixels of rounding beyond the frame extents


class StartUp(h.ShellTestCase):

    def test_one_window_with_title_size_hints_centred_and_page_loaded(self):
        shell, wid, load = self.start_loaded_shell()
        self.assertTrue(load, "the page beacons its load id")
        # Let a second top-level (or a second load of the page) show up if the
        # shell were to create one.
        time.sleep(0.5)
        self.assertEqual(h.windows_of(shell.pid), [wid], "exactly one top-level window")
        self.assertEqual(len(self.server.requests(self.server.app_path)), 1,
                         "the workbench page is requested once")
        self.assertEqual(len(self.server.requests("/loaded")), 1)

        self.assertEqual(h.title(wid), TITLE)

        g = h.geometry(wid)
        self.assertEqual(g.map_state, "IsViewable")
        self.assertEqual((g.width, g.height), SIZE)

        hints = h.normal_hints(wid)
        self.assertEqual(hints.get("minimum size"), MIN_SIZE, hints)
        max_size = hints.get("maximum size")
        self.assertTrue(max_size is None or (max_size[0] > SIZE[0] and max_size[1] > SIZE[1]),
                        f"resizable, but maximum size is {max_size}")
        self.assertIn("_NET_WM_ACTION_RESIZE", h.allowed_actions(wid))

        # Centred up to the decoration: the WM may centre the client area or
        # the frame, or put the frame's corner where the client asked.
        sw, sh = h.screen_size()
        left, right, top, bottom = h.frame_extents(wid)
        dx = abs(g.x + g.width / 2 - sw / 2)
        dy = abs(g.y + g.height / 2 - sh / 2)
        self.assertLessEqual(dx, max(left, right) + CENTRE_SLACK,
                             f"not centred horizontally: client x={g.x} width={g.width}")
        self.assertLessEqual(dy, max(top, bottom) + CENTRE_SLACK,
                             f"not centred vertically: client y={g.y} height={g.height}, "
                             f"frame top/bottom {top}/{bottom}")

        # The window presents itself: it ends up as the active window.
        h.wait_until(lambda: h.active_window() == wid, 5, "the shell's window to be active")


class CloseRequest(h.ShellTestCase):

    def test_wm_close_hides_window_and_page_keeps_running(self):
        # A status-bar icon is shown to bring the window back; with none,
        # closing minimises instead (test_tray.py).
        watcher = desktop.Watcher()
        self.addCleanup(watcher.stop)
        shell, wid, load = self.start_loaded_shell()
        watcher.wait_item()
        before = self.server.wait_for("/beat", 10, lambda r: r.get("load") == load, count=2)
        last_n_before = max(int(r.get("n")) for r in before)

        h.close_via_wm(wid)
        h.wait_until(lambda: not h.is_mapped(wid), 10, "the window to be unmapped")
        hidden_at = time.monotonic()

        # Hidden pages may get their timers throttled, hence the generous deadline.
        after = self.server.wait_for("/beat", 20, lambda r: r.get("load") == load,
                                     count=3, since=hidden_at)
        self.assertGreater(max(int(r.get("n")) for r in after), last_n_before)

        self.assertTrue(shell.alive(), "closing the window must not end the process")
        self.assertTrue(h.window_exists(wid), "the window is hidden, not destroyed")
        self.assertFalse(h.is_mapped(wid))
        self.assertNotIn(wid, h.client_list())
        self.assertEqual(h.windows_of(shell.pid), [], "no other window took its place")
        # Same page instance throughout: no second page request, load or id.
        self.assertEqual(len(self.server.requests(self.server.app_path)), 1)
        self.assertEqual(len(self.server.requests("/loaded")), 1)
        self.assertEqual({r.get("load") for r in self.server.requests("/beat")}, {load})

        # Quitting still works while hidden.
        self.assertEqual(shell.signal(signal.SIGTERM), 0, shell.stderr())


class Termination(h.ShellTestCase):

    def test_sigterm_and_sigint_exit_cleanly(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                self.server.clear()
                shell, wid, _ = self.start_loaded_shell()
                helpers = shell.descendants()
                self.assertTrue(helpers, "WebKit runs its helper processes under the shell")

                self.assertEqual(shell.signal(sig), 0, shell.stderr())
                h.wait_until(lambda: not any(h.pid_alive(p) for p in helpers), 10,
                             "the WebKit helper processes to exit")
                self.assertNotRegex(shell.stderr(), r"-CRITICAL \*\*")


def unused_display():
    for n in range(4200, 4300):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise AssertionError("no unused display number")


class NoDisplay(unittest.TestCase):

    def test_exits_101_with_a_single_line(self):
        cases = {
            "no display at all": ({}, ("DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND")),
            "display that does not exist": ({"DISPLAY": unused_display()}, ("WAYLAND_DISPLAY",)),
        }
        for name, (env, unset) in cases.items():
            with self.subTest(name):
                shell = h.Shell(env=env, unset=unset).start()
                self.addCleanup(shell.kill)
                status = shell.wait(30)
                err = shell.stderr()
                self.assertEqual(status, 101, err)
                lines = err.splitlines()
                self.assertEqual(len(lines), 1, err)
                self.assertTrue(lines[0].startswith("failed to run the application"), err)


if __name__ == "__main__":
    h.main()
