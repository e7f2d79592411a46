// The global API object in a JavaScript engine, over a recording double of
// the page's bridge: which namespaces and names it exports, and exactly which
// command each function sends.
#include <gtest/gtest.h>

#include "bridge/modules/page_scripts.h"
#include "bridge_fixture.h"

namespace {

// The prelude builds the internals object that the API scripts call. Its invoke records each
// command with its JSON arguments in sent. It rejects with an ACL message for any command ending
// in |register_listener or |refused, and otherwise answers from the answers table or with null.
// transformCallback hands out ids counting up from 100, so the first callback a program registers
// gets 100, the next 101, and so on. Setting window to globalThis lets the scripts' window
// references work under node.
const char* kPrelude = R"(
globalThis.window = globalThis;
const sent = [];
let nextCallback = 100;
const callbacks = new Map();
const answers = { "plugin:event|listen": 5, "plugin:window|get_all_windows": ["main"], "plugin:window|inner_size": { width: 3, height: 4 },
                  "plugin:webview|webview_size": { width: 5, height: 6 }, "plugin:menu|create_default": [7, "m"] };
Object.defineProperty(window, "__HALVEX_INTERNALS__", { value: {
  plugins: { path: { sep: "/", delimiter: ":" } },
  metadata: { currentWindow: { label: "main" }, currentWebview: { label: "main" } },
  invoke: async (cmd, args = {}, options) => {
    sent.push(cmd + " " + JSON.stringify(args));
    if (cmd.endsWith("|register_listener") || cmd.endsWith("|refused")) throw "Command " + cmd + " not allowed by ACL";
    return answers[cmd] ?? null;
  },
  transformCallback: (cb, once) => { callbacks.set(nextCallback, cb); return nextCallback++; },
  unregisterCallback: (id) => { sent.push("unregisterCallback " + id); callbacks.delete(id); },
  convertFileSrc: (p, protocol = "asset") => protocol + "://localhost/" + encodeURIComponent(p),
}});
window.__HALVEX_EVENT_INTERNALS__ = { unregisterListener: (e, id) => sent.push("unregisterListener " + e + " " + id) };
)";

// The prelude comes first so the internals exist before any API script runs. The scripts follow in
// the order global_api_scripts returns them. The body then runs inside an async function with api
// bound to the exported object, and any rejection is printed as "failed" so it shows up in the
// compared output.
std::string program(const std::string& body) {
    std::string p = kPrelude;
    for (const auto& script : bridge::global_api_scripts()) p += script + "\n";
    p += "(async () => {\nconst api = window.__HALVEX__;\n" + body + "\n})().catch((e) => console.log('failed', e));\n";
    return p;
}

// The namespaces are printed in the API object's own key order, but each namespace's names are
// sorted, so this text fixes the namespace order and the exact set of exported names; adding,
// removing or renaming any export changes it.
TEST(GlobalApi, ExportsEveryNamespaceWithItsNames) {
    auto out = bridge_test::run_node(program(R"js(
for (const [name, ns] of Object.entries(api)) console.log(name + ": " + Object.keys(ns).sort().join(" "));
)js"));
    // An empty result from run_node is taken to mean node is missing, so the test is skipped
    // rather than failed.
    if (!out) GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(*out,
              "core: Channel PluginListener Resource SERIALIZE_TO_IPC_FN addPluginListener checkPermissions "
              "convertFileSrc invoke isShell requestPermissions transformCallback\n"
              "event: HalvexEvent emit emitTo listen once\n"
              "app: BundleType defaultWindowIcon exit fetchDataStoreIdentifiers getBundleType getIdentifier getName "
              "getShellVersion getVersion hide onBackButtonPress removeDataStore setDockVisibility setTheme show "
              "supportsMultipleWindows\n"
              "dpi: LogicalPosition LogicalSize PhysicalPosition PhysicalSize Position Size\n"
              "image: Image transformImage\n"
              "menu: CheckMenuItem IconMenuItem Menu MenuItem NativeIcon PredefinedMenuItem Submenu itemFromKind\n"
              "mocks: clearMocks mockConvertFileSrc mockIPC mockWindows\n"
              "path: BaseDirectory appCacheDir appConfigDir appDataDir appLocalDataDir appLogDir audioDir basename "
              "cacheDir configDir dataDir delimiter desktopDir dirname documentDir downloadDir executableDir extname "
              "fontDir homeDir isAbsolute join localDataDir normalize pictureDir publicDir resolve resolveResource "
              "resourceDir runtimeDir sep tempDir templateDir videoDir\n"
              "tray: TrayIcon\n"
              "webview: Webview getAllWebviews getCurrentWebview\n"
              "webviewWindow: WebviewWindow getAllWebviewWindows getCurrentWebviewWindow\n"
              "window: CloseRequestedEvent Effect EffectState LogicalPosition LogicalSize PhysicalPosition "
              "PhysicalSize Position ProgressBarStatus Size UserAttentionType Window availableMonitors currentMonitor "
              "cursorPosition getAllWindows getCurrentWindow monitorFromPoint primaryMonitor\n"
              "autostart: disable enable isEnabled\n");
}

// Each line: the call, then the commands it sent with their arguments.
TEST(GlobalApi, EachFunctionSendsItsCommand) {
    // Before each call, sent is cleared. The call is evaluated inside an async arrow, so plain
    // values and promises are both awaited. Each printed block holds the call, every command it
    // recorded, and the JSON of its result or "rejected" with the error; JSON.stringify of
    // undefined prints as undefined. The callback counter carries across calls: the four listens
    // take handlers 100 to 103, and the plugin listener's channel takes 104.
    auto out = bridge_test::run_node(program(R"js(
const calls = [
  'api.event.listen("x", () => {}, { target: "main" })',
  'api.event.listen("x", () => {}, { target: { kind: "App" } })',
  'api.event.listen("x", () => {})',
  '(await api.event.listen("x", () => {}))()',
  'api.event.emit("x", { a: 1 })',
  'api.event.emitTo("main", "x", 2)',
  'api.app.getName()',
  'api.app.getShellVersion()',
  'api.app.setTheme("dark")',
  'api.core.checkPermissions("notification")',
  'api.core.addPluginListener("app", "back-button", () => {})',
  'new api.core.Resource(9).close()',
  'api.path.appDataDir()',
  'api.path.join("a", "b")',
  'api.path.resolveResource("icon.png")',
  'api.window.getCurrentWindow().setSize(new api.dpi.LogicalSize(800, 600))',
  'api.window.getCurrentWindow().innerSize()',
  'api.window.getCurrentWindow().hide()',
  'api.window.getCurrentWindow().setFocus()',
  'api.window.getCurrentWindow().isFullscreen()',
  'api.window.getCurrentWindow().setTitle("t")',
  'api.window.monitorFromPoint(1, 2)',
  'api.webview.getCurrentWebview().size()',
  'api.webviewWindow.getCurrentWebviewWindow().setZoom(2)',
  'api.webviewWindow.getAllWebviewWindows()',
  'api.image.Image.fromBytes(new Uint8Array([1, 2]))',
  'api.tray.TrayIcon.getById("t")',
  'api.menu.Menu.default()',
  'api.autostart.enable()',
  'api.autostart.isEnabled()',
];
for (const call of calls) {
  sent.length = 0;
  let result;
  try { result = JSON.stringify(await eval("(async () => " + call + ")()")); } catch (e) { result = "rejected " + e; }
  console.log(call + "\n  " + sent.join("\n  ") + "\n  => " + result);
}
)js"));
    // As above, a missing node skips the test.
    if (!out) GTEST_SKIP() << "node is not installed";
    // A few of the traces are worth tracing through. A string target "main" becomes an AnyLabel
    // target, and no target becomes Any. The fourth call gets eventId 5 from the answers table, so
    // calling its unlisten function first drops listener 5 locally and then sends event|unlisten.
    // The double refuses register_listener, and the trace shows the API then retrying as
    // registerListener on the same channel. appDataDir sends directory 14, and resolveResource
    // sends 11 with the path. A LogicalSize goes out wrapped as Logical. getAllWebviewWindows asks
    // the window plugin and turns each label into an object.
    EXPECT_EQ(*out, R"out(api.event.listen("x", () => {}, { target: "main" })
  plugin:event|listen {"event":"x","target":{"kind":"AnyLabel","label":"main"},"handler":100}
  => undefined
api.event.listen("x", () => {}, { target: { kind: "App" } })
  plugin:event|listen {"event":"x","target":{"kind":"App"},"handler":101}
  => undefined
api.event.listen("x", () => {})
  plugin:event|listen {"event":"x","target":{"kind":"Any"},"handler":102}
  => undefined
(await api.event.listen("x", () => {}))()
  plugin:event|listen {"event":"x","target":{"kind":"Any"},"handler":103}
  unregisterListener x 5
  plugin:event|unlisten {"event":"x","eventId":5}
  => undefined
api.event.emit("x", { a: 1 })
  plugin:event|emit {"event":"x","payload":{"a":1}}
  => undefined
api.event.emitTo("main", "x", 2)
  plugin:event|emit_to {"target":{"kind":"AnyLabel","label":"main"},"event":"x","payload":2}
  => undefined
api.app.getName()
  plugin:app|name {}
  => null
api.app.getShellVersion()
  plugin:app|shell_version {}
  => null
api.app.setTheme("dark")
  plugin:app|set_app_theme {"theme":"dark"}
  => null
api.core.checkPermissions("notification")
  plugin:notification|check_permissions {}
  => null
api.core.addPluginListener("app", "back-button", () => {})
  plugin:app|register_listener {"event":"back-button","handler":"__CHANNEL__:104"}
  plugin:app|registerListener {"event":"back-button","handler":"__CHANNEL__:104"}
  => {"plugin":"app","event":"back-button","channelId":104}
new api.core.Resource(9).close()
  plugin:resources|close {"rid":9}
  => null
api.path.appDataDir()
  plugin:path|resolve_directory {"directory":14}
  => null
api.path.join("a", "b")
  plugin:path|join {"paths":["a","b"]}
  => null
api.path.resolveResource("icon.png")
  plugin:path|resolve_directory {"directory":11,"path":"icon.png"}
  => null
api.window.getCurrentWindow().setSize(new api.dpi.LogicalSize(800, 600))
  plugin:window|set_size {"label":"main","value":{"Logical":{"width":800,"height":600}}}
  => null
api.window.getCurrentWindow().innerSize()
  plugin:window|inner_size {"label":"main"}
  => {"width":3,"height":4}
api.window.getCurrentWindow().hide()
  plugin:window|hide {"label":"main"}
  => null
api.window.getCurrentWindow().setFocus()
  plugin:window|set_focus {"label":"main"}
  => null
api.window.getCurrentWindow().isFullscreen()
  plugin:window|is_fullscreen {"label":"main"}
  => null
api.window.getCurrentWindow().setTitle("t")
  plugin:window|set_title {"label":"main","value":"t"}
  => null
api.window.monitorFromPoint(1, 2)
  plugin:window|monitor_from_point {"x":1,"y":2}
  => null
api.webview.getCurrentWebview().size()
  plugin:webview|webview_size {"label":"main"}
  => {"width":5,"height":6}
api.webviewWindow.getCurrentWebviewWindow().setZoom(2)
  plugin:webview|set_webview_zoom {"label":"main","value":2}
  => null
api.webviewWindow.getAllWebviewWindows()
  plugin:window|get_all_windows {}
  => [{"label":"main"}]
api.image.Image.fromBytes(new Uint8Array([1, 2]))
  plugin:image|from_bytes {"bytes":[1,2]}
  => {}
api.tray.TrayIcon.getById("t")
  plugin:tray|get_by_id {"id":"t"}
  => null
api.menu.Menu.default()
  plugin:menu|create_default {}
  => {}
api.autostart.enable()
  plugin:autostart|enable {}
  => undefined
api.autostart.isEnabled()
  plugin:autostart|is_enabled {}
  => null
)out");
}

}  // namespace
