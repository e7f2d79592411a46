#pragma once
// The page scripts of the event layer, the built-in modules and the global
// API object (JavaScript files embedded at build time).
#include <string>
#include <string_view>
#include <vector>

namespace bridge {

// Part of the core bundle: the function the shell calls to deliver events.
std::string_view event_dispatch_script();
// Module page scripts (run wrapped in a function of their own).
std::string_view event_internals_script();  // "event": the event internals object
std::string_view path_constants_script();   // "path": plugins.path separators
std::string_view window_module_script();    // "window": drag regions
std::string_view webview_module_script();   // "webview": the print override

// The global API scripts, in injection order: the API object with every
// namespace, then the launch-at-login adapter.
std::string global_api_object_script();
std::string_view autostart_api_script();
std::vector<std::string> global_api_scripts();

}  // namespace bridge
