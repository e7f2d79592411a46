/*
 * Exposes one "close" command that drops a page-held resource by id from the shared table. It
 * answers null on success and an error when the id is unknown.
 */
#include "bridge/call.h"
#include "bridge/modules/builtin_modules.h"

namespace bridge {

Module resources_module(std::shared_ptr<ResourceTable> resources) {
    Module m("resources");
    m.command("close", [resources](const Call& call) {
        auto rid = Arguments(call).required<std::uint32_t>("rid");
        if (!rid) return call.respond.error(rid.error().message);
        if (!resources->close(*rid)) return call.respond.error("resource id " + std::to_string(*rid) + " not found");
        call.respond.ok(nullptr);
    });
    return m;
}

}  // namespace bridge
