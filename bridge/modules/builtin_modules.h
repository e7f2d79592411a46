#pragma once
// The platform's own modules, installed after the program's modules:
// "path", "event", "window", "webview", "app", "resources". The granted
// commands of "menu", "tray" and "image" have no module yet.
#include <memory>
#include <vector>

#include "bridge/module.h"
#include "bridge/modules/event_registry.h"
#include "bridge/modules/path_resolver.h"
#include "bridge/modules/resource_table.h"
#include "platform/window.h"

namespace platform {
class App;
}

namespace bridge {

// The set, in installation order, sharing one event registry and one
// resource table.
std::vector<Module> builtin_modules(platform::App& app);

Module path_module(path::Environment env);
Module window_module(std::shared_ptr<EventRegistry> events);
Module webview_module();
Module app_module();
Module resources_module(std::shared_ptr<ResourceTable> resources);

// The monitor holding the window's centre; for a window off every screen,
// the primary one; nullptr without monitors.
const platform::Monitor* current_monitor(const std::vector<platform::Monitor>& monitors,
                                         const platform::WindowState& state);

}  // namespace bridge
