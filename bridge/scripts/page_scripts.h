#pragma once
// The scripts every web view runs at document start in its main frame, in
// the order they must run. This is the one place that order is kept; the
// window shell registers the list as it comes.
#include <string>
#include <string_view>
#include <vector>

#include "bridge/invoke_key.h"

namespace bridge::scripts {

// The operating-system name the page scripts are built with.
inline constexpr std::string_view kOsName = "linux";

// What one web view's list is built from. Everything but the labels is the
// same for every web view of a run.
struct PageScriptParts {
    std::string window_label;
    std::string webview_label;

    // 1. The web-view layer's definition of window.ipc (the backend's own).
    std::string_view webview_layer;
    // 3. transport_script(), built once per run.
    std::string_view transport;

    // 5. The core bundle.
    bool freeze_prototype = false;
    std::string pattern = "brownfield";  // platform::Context::message_pattern
    bool https_scheme = false;
    // 5e. Slot for the event dispatch function (the event module's store of
    // listeners is reached through it); empty leaves it out.
    std::string_view event_dispatch;

    // 6. Slot for the installed modules' page scripts
    // (bridge::Module::page_script()), in installation order; empty ones are
    // skipped.
    std::vector<std::string_view> module_scripts;

    // 7. Slot for the global API scripts (platform::Context::global_api_scripts),
    // used when the configuration turns the global API on.
    bool global_api = true;
    std::vector<std::string_view> global_api_scripts;

    // 8. The window's own extra scripts.
    bool zoom_hotkeys = false;
};

// The ordered list: web-view layer, marker, transport, metadata, core
// bundle, module scripts, global API scripts, window extras.
std::vector<std::string> page_scripts(const PageScriptParts& parts);

// The transport script with this run's invoke key in its enclosing scope.
// Build it once, when the key is drawn; it must never be logged.
std::string transport_script(const InvokeKey& key);

// Page scripts of built-in modules, for their Module's page_script.
std::string_view print_override_script();  // "webview"
std::string_view drag_region_script();     // "window"

}  // namespace bridge::scripts
