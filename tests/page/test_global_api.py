"""The global API object in the shell's real web view: from the remote
workbench page every namespace is there and every call is refused; from a
local page in the Main window the built-in modules answer, events travel both
ways, and hide/show act on the real window."""

import unittest

import pages as p
from pages import h

LOCAL_MESSAGE = "Command {} not allowed by ACL"

# Every namespace, one call each, from the remote page: refused before any
# module sees it.
REMOTE = r"""
const api = window.__HALVEX__;
const internals = window.__HALVEX_INTERNALS__;
await check("namespaces", () =>
  Object.fromEntries(Object.entries(api).map(([name, ns]) => [name, Object.keys(ns).sort()])));

const callbacksBefore = internals.callbacks.size;
const calls = {
  "core.checkPermissions": () => api.core.checkPermissions("notification"),
  "core.Resource.close": () => new api.core.Resource(1).close(),
  "event.listen": () => api.event.listen("x", () => {}, { target: "main" }),
  "event.once": () => api.event.once("x", () => {}),
  "event.emit": () => api.event.emit("x", 1),
  "event.emitTo": () => api.event.emitTo("main", "x", 1),
  "app.getName": () => api.app.getName(),
  "image.Image.fromPath": () => api.image.Image.fromPath("/x.png"),
  "menu.Menu.default": () => api.menu.Menu.default(),
  "path.appDataDir": () => api.path.appDataDir(),
  "tray.TrayIcon.getById": () => api.tray.TrayIcon.getById("t"),
  "webview.getAllWebviews": () => api.webview.getAllWebviews(),
  "webviewWindow.getAllWebviewWindows": () => api.webviewWindow.getAllWebviewWindows(),
  "window.getCurrentWindow().hide": () => api.window.getCurrentWindow().hide(),
  "window.cursorPosition": () => api.window.cursorPosition(),
  "autostart.isEnabled": () => api.autostart.isEnabled(),
};
const refusals = {};
for (const [name, call] of Object.entries(calls)) refusals[name] = await outcome(call());
await report("refusals", refusals);
await check("nothing registered", () => ({
  store: typeof window.__internal_unstable_listeners_object_id__,
  callbacksLeft: internals.callbacks.size - callbacksBefore,
}));
await report("remote done", true);
location.href = "halvex://localhost/api.html#" + location.origin;
"""

NAMESPACES = {
    "core": "Channel PluginListener Resource SERIALIZE_TO_IPC_FN addPluginListener checkPermissions "
            "convertFileSrc invoke isShell requestPermissions transformCallback",
    "event": "HalvexEvent emit emitTo listen once",
    "app": "BundleType defaultWindowIcon exit fetchDataStoreIdentifiers getBundleType getIdentifier getName "
           "getShellVersion getVersion hide onBackButtonPress removeDataStore setDockVisibility setTheme show "
           "supportsMultipleWindows",
    "dpi": "LogicalPosition LogicalSize PhysicalPosition PhysicalSize Position Size",
    "image": "Image transformImage",
    "menu": "CheckMenuItem IconMenuItem Menu MenuItem NativeIcon PredefinedMenuItem Submenu itemFromKind",
    "mocks": "clearMocks mockConvertFileSrc mockIPC mockWindows",
    "path": "BaseDirectory appCacheDir appConfigDir appDataDir appLocalDataDir appLogDir audioDir basename "
            "cacheDir configDir dataDir delimiter desktopDir dirname documentDir downloadDir executableDir "
            "extname fontDir homeDir isAbsolute join localDataDir normalize pictureDir publicDir resolve "
            "resolveResource resourceDir runtimeDir sep tempDir templateDir videoDir",
    "tray": "TrayIcon",
    "webview": "Webview getAllWebviews getCurrentWebview",
    "webviewWindow": "WebviewWindow getAllWebviewWindows getCurrentWebviewWindow",
    "window": "CloseRequestedEvent Effect EffectState LogicalPosition LogicalSize PhysicalPosition PhysicalSize "
              "Position ProgressBarStatus Size UserAttentionType Window availableMonitors currentMonitor "
              "cursorPosition getAllWindows getCurrentWindow monitorFromPoint primaryMonitor",
    "autostart": "disable enable isEnabled",
}

REFUSED_COMMANDS = {
    "core.checkPermissions": "plugin:notification|check_permissions",
    "core.Resource.close": "plugin:resources|close",
    "event.listen": "plugin:event|listen",
    "event.once": "plugin:event|listen",
    "event.emit": "plugin:event|emit",
    "event.emitTo": "plugin:event|emit_to",
    "app.getName": "plugin:app|name",
    "image.Image.fromPath": "plugin:image|from_path",
    "menu.Menu.default": "plugin:menu|create_default",
    "path.appDataDir": "plugin:path|resolve_directory",
    "tray.TrayIcon.getById": "plugin:tray|get_by_id",
    "webview.getAllWebviews": "plugin:webview|get_all_webviews",
    "webviewWindow.getAllWebviewWindows": "plugin:window|get_all_windows",
    "window.getCurrentWindow().hide": "plugin:window|hide",
    "window.cursorPosition": "plugin:window|cursor_position",
    "autostart.isEnabled": "plugin:autostart|is_enabled",
}


class GlobalApi(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not h.in_session():
            raise AssertionError("run through tests/e2e/session.sh")
        reported = p.Results()
        cls.server = p.PageServer(p.workbench_port(), {"/app": p.page(REMOTE)}, reported).start()
        cls.shell = h.Shell().start()
        cls.wid = h.wait_window(cls.shell.pid)
        # The local page hides the window, then waits for /show.
        reported.wait_for("hidden", 60)
        cls.unmapped = h.wait_until(lambda: not h.is_mapped(cls.wid), 10, "the window to be unmapped")
        cls.server.pages["/show"] = "go on"
        reported.wait_for("done", 30)
        cls.remapped = h.wait_until(lambda: h.is_mapped(cls.wid), 10, "the window to be mapped again")
        cls.results = dict(reported.values)

    @classmethod
    def tearDownClass(cls):
        cls.shell.kill()
        cls.server.stop()

    def result(self, name):
        self.assertNotIn("page error", self.results, self.results.get("page error"))
        self.assertIn(name, self.results, f"nothing reported for {name!r}; stderr:\n{self.shell.stderr()}")
        return self.results[name]

    # From the remote workbench page.

    def test_every_namespace_exists_with_its_names(self):
        got = {name: " ".join(keys) for name, keys in self.result("namespaces").items()}
        got.pop("notification", None)  # the notification adapter's own names are checked with it
        self.assertEqual(got, NAMESPACES)

    def test_every_namespace_call_is_refused_and_nothing_registered(self):
        refusals = self.result("refusals")
        for name, command in REFUSED_COMMANDS.items():
            with self.subTest(name):
                self.assertEqual(refusals[name], {"rejected": LOCAL_MESSAGE.format(command)})
        self.assertEqual(self.result("nothing registered"), {"store": "undefined", "callbacksLeft": 0})

    # From a local page in the Main window.

    def test_app_answers(self):
        self.assertEqual(self.result("app"), {"name": "Halvex坐席工作台", "version": "0.1.0",
                                              "identifier": "com.tessaly.corvane-seat"})

    def test_listen_sends_a_label_as_any_label_target(self):
        self.assertEqual(self.result("listen target"), {"kind": "AnyLabel", "label": "main"})

    def test_emit_and_emit_to_reach_the_page_listeners(self):
        self.assertEqual(self.result("emit reaches the listener"),
                         {"event": "greeting", "payload": {"text": "你好"}, "idIsListener": True})
        self.assertEqual(self.result("emitTo by target"), ["window main"])

    def test_once_fires_once_without_awaiting_its_unlisten(self):
        self.assertEqual(self.result("once"), {"calls": 1, "ranAtOnce": True, "left": False})

    def test_a_delivery_after_unlisten_only_warns(self):
        self.assertEqual(self.result("delivery after unlisten"), {"called": False, "warned": True})

    def test_a_bad_event_name_is_refused_with_the_rule(self):
        self.assertEqual(self.result("bad event name"), {
            "rejected": "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."})

    def test_window_webview_and_path_queries(self):
        window = self.result("window")
        self.assertEqual(window["title"], "Halvex 坐席工作台")
        self.assertTrue(window["visible"])
        self.assertEqual(window["scale"], 1)
        self.assertTrue(window["sizeIsPhysical"])
        self.assertEqual(window["windows"], ["main"])
        self.assertGreaterEqual(window["monitors"], 1)
        self.assertEqual(window["webviews"], [["main", "main"]])
        self.assertEqual(self.result("path"), {"sep": "/", "join": "b", "appData": True})

    def test_commands_outside_the_set_and_modules_not_built(self):
        self.assertEqual(self.result("not granted"), {"rejected": LOCAL_MESSAGE.format("plugin:window|close")})
        self.assertEqual(self.result("not built"), {"rejected": "plugin tray not found"})

    def test_hide_and_show_act_on_the_real_window(self):
        self.assertFalse(self.result("hidden"))
        self.assertTrue(self.unmapped)
        self.assertTrue(self.result("shown"))
        self.assertTrue(self.remapped)


if __name__ == "__main__":
    p.main()
