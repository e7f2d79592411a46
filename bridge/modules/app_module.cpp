#include <mutex>
#include <vector>

#include "bridge/call.h"
#include "bridge/modules/builtin_modules.h"
#include "platform/app.h"

#ifndef HALVEX_PLATFORM_VERSION
#error "HALVEX_PLATFORM_VERSION is set by the build"
#endif

namespace bridge {

namespace {

// Page listeners of the app's own events. None is emitted on this desktop
// (the back button is a phone's), but a page may still register and remove.
class AppListeners {
public:
    void add(std::string event, Channel channel) {
        std::lock_guard lock(mutex_);
        listeners_.push_back({std::move(event), std::move(channel)});
    }
    void remove(std::string_view event, std::uint32_t channel_id) {
        std::lock_guard lock(mutex_);
        std::erase_if(listeners_, [&](const Listener& l) { return l.event == event && l.channel.id() == channel_id; });
    }
    void document_changed(std::string_view webview, std::uint64_t document) {
        std::lock_guard lock(mutex_);
        std::erase_if(listeners_, [&](const Listener& l) {
            return l.channel.page().webview == webview && l.channel.page().document != document;
        });
    }

private:
    struct Listener {
        std::string event;
        Channel channel;
    };
    std::mutex mutex_;
    std::vector<Listener> listeners_;
};

}  // namespace

Module app_module() {
    auto app = std::make_shared<platform::App*>(nullptr);
    auto listeners = std::make_shared<AppListeners>();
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
    m.command("register_listener", [listeners](const Call& call) {
        Arguments args(call);
        auto event = args.required<std::string>("event");
        if (!event) return call.respond.error(event.error().message);
        auto channel = args.channel("handler");
        if (!channel) return call.respond.error(channel.error().message);
        listeners->add(std::move(*event), std::move(*channel));
        call.respond.ok(nullptr);
    });
    m.command("remove_listener", [listeners](const Call& call) {
        Arguments args(call);
        auto event = args.required<std::string>("event");
        if (!event) return call.respond.error(event.error().message);
        auto id = args.required<std::uint32_t>("channelId");
        if (!id) return call.respond.error(id.error().message);
        listeners->remove(*event, *id);
        call.respond.ok(nullptr);
    });
    return m;
}

}  // namespace bridge
