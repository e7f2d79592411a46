#include <memory>

#include "bridge/call.h"
#include "bridge/plugin_listeners.h"
#include "bridge/modules/builtin_modules.h"
#include "platform/app.h"

#ifndef HALVEX_PLATFORM_VERSION
#error "HALVEX_PLATFORM_VERSION is set by the build"
#endif

namespace bridge {

Module app_module() {
    auto app = std::make_shared<platform::App*>(nullptr);
    // None of the app's own events happens on this desktop (the back button
    // is a phone's), but a page may still register and remove listeners.
    auto listeners = std::make_shared<PluginListeners>();
    Module m("app");
    m.on_install([app](platform::App& installed) { *app = &installed; });
    m.on_document([listeners](std::string_view webview, std::uint64_t document) {
        listeners->document_changed(webview, document);
    });
    m.command("name", [app](const Call& call) { call.respond.ok(json::string((*app)->context().package.name)); });
    m.command("version", [app](const Call& call) { call.respond.ok(json::string((*app)->context().config.version)); });
    m.command("identifier",
              [app](const Call& call) { call.respond.ok(json::string((*app)->context().config.identifier)); });
    m.command("shell_version", [](const Call& call) { call.respond.ok(json::string(HALVEX_PLATFORM_VERSION)); });
    // A plain executable: none of the installer formats the page can name.
    m.command("bundle_type", [](const Call& call) { call.respond.ok(nullptr); });
    m.command("supports_multiple_windows", [](const Call& call) { call.respond.ok(true); });
    PluginListeners::add_commands(m, listeners);
    return m;
}

}  // namespace bridge
