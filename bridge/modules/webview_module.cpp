/*
 * Provides the "webview" module's commands, each of which finds the window hosting a web view,
 * then reads its web view bounds or toggles its developer tools. The module keeps a shared slot
 * that on_install fills with the application. The handlers read the application through that slot,
 * so installation must happen before any command runs.
 */
#include "bridge/call.h"
#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/geometry_json.h"
#include "bridge/modules/page_scripts.h"
#include "platform/app.h"

namespace bridge {

namespace {

// Each window hosts one web view; the web view a command names by
// "label", the calling one by default.
platform::Result<platform::Window*> host_of(platform::App& app, const Call& call) {
    auto label = Arguments(call).optional<std::string>("label");
    if (!label) return label.error();
    // Without "label" the calling page's web view is looked for. Windows are scanned in
    // window_labels order, and the first whose web view has that label wins.
    std::string name = label->value_or(call.page.webview);
    for (const auto& window_label : app.window_labels())
        if (auto* w = app.window(window_label); w && w->webview().label() == name) return w;
    return platform::fail("webview not found");
}

}  // namespace

Module webview_module() {
    auto app = std::make_shared<platform::App*>(nullptr);
    Module m("webview", std::string(webview_module_script()));
    m.on_install([app](platform::App& installed) { *app = &installed; });
    m.command("get_all_webviews", [app](const Call& call) {
        json::array out;
        for (const auto& label : (*app)->window_labels())
            if (auto* w = (*app)->window(label))
                out.push_back({{"label", w->webview().label()}, {"windowLabel", w->label()}});
        call.respond.ok(out);
    });
    // on_host registers on m through a reference, so it is used only while m is still local,
    // before it is returned.
    auto on_host = [&m, app](std::string name, std::function<json::value(platform::Window&)> act) {
        m.command(std::move(name), [app, act](const Call& call) {
            auto host = host_of(**app, call);
            if (!host) return call.respond.error(host.error().message);
            call.respond.ok(act(**host));
        });
    };
    on_host("webview_position", [](platform::Window& w) { return to_json(w.webview_bounds().position); });
    on_host("webview_size", [](platform::Window& w) { return to_json(w.webview_bounds().size); });
    on_host("internal_toggle_devtools", [](platform::Window& w) {
        w.toggle_devtools();
        return json::value(nullptr);
    });
    return m;
}

}  // namespace bridge
