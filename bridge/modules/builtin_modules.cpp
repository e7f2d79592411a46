/*
 * Builds the platform modules in a fixed order. event_module and window_module get the same
 * EventRegistry instance, resources_module gets the one ResourceTable, and path gets an
 * environment built from the configured identifier.
 */
#include "bridge/modules/builtin_modules.h"

#include "bridge/modules/event_module.h"
#include "platform/app.h"

namespace bridge {

std::vector<Module> builtin_modules(platform::App& app) {
    auto events = std::make_shared<EventRegistry>();
    auto resources = std::make_shared<ResourceTable>();
    std::vector<Module> modules;
    modules.push_back(path_module(path::Environment::process(app.context().config.identifier)));
    modules.push_back(event_module(events));
    modules.push_back(window_module(events));
    modules.push_back(webview_module());
    modules.push_back(app_module());
    modules.push_back(resources_module(resources));
    return modules;
}

}  // namespace bridge
