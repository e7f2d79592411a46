/*
 * Serves the embedded JavaScript text the header declares. The event and path scripts come
 * straight from embedded constants, and the window and webview scripts come from the scripts
 * library. The global API object is built on each call by joining its namespace parts inside one
 * strict-mode function. global_api_scripts returns that object first and the autostart adapter
 * second.
 */
#include "bridge/modules/page_scripts.h"

#include "bridge/scripts/page_scripts.h"

namespace bridge::embedded {
extern const std::string_view kEventDispatch, kEventInternals, kPathConstants;
extern const std::string_view kApiBridge, kApiChannel, kApiCore, kApiDpi, kApiEvent, kApiImage, kApiMenu, kApiApp,
    kApiPath, kApiTray, kApiWindow, kApiWebview, kApiWebviewWindow, kApiMocks, kApiGlobal, kApiAutostart;
}  // namespace bridge::embedded

namespace bridge {

std::string_view event_dispatch_script() { return embedded::kEventDispatch; }
std::string_view event_internals_script() { return embedded::kEventInternals; }
std::string_view path_constants_script() { return embedded::kPathConstants; }
std::string_view window_module_script() { return scripts::drag_region_script(); }
std::string_view webview_module_script() { return scripts::print_override_script(); }

std::string global_api_object_script() {
    using namespace embedded;
    // One scope for every namespace file, in the order their classes build
    // on each other.
    const std::string_view parts[] = {kApiBridge, kApiChannel, kApiCore,          kApiDpi,   kApiEvent,
                                      kApiImage,  kApiMenu,    kApiApp,           kApiPath,  kApiTray,
                                      kApiWindow, kApiWebview, kApiWebviewWindow, kApiMocks, kApiGlobal};
    // Every part runs in this single function scope, so a part can use names declared by parts
    // before it without exposing them to the page; reordering the array can break a part that
    // relies on an earlier class.
    std::string script = "(function () {\n\"use strict\";\n";
    for (auto part : parts) {
        script += part;
        script += '\n';
    }
    script += "})();\n";
    return script;
}

std::string_view autostart_api_script() { return embedded::kApiAutostart; }

std::vector<std::string> global_api_scripts() {
    return {global_api_object_script(), std::string(autostart_api_script())};
}

}  // namespace bridge
