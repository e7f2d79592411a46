/*
 * Keeps the (event, channel) pairs pages register for a module's events and sends event JSON to
 * them. Each public method takes the one mutex for its whole look-up or update, so add, remove,
 * emit and document_changed may run on different threads; emit sends while holding it.
 * document_changed prunes listeners whose channel belongs to an earlier document of a web view.
 * add_commands wires the two page-facing commands to a shared listener set captured by both
 * handlers.
 */
#include "bridge/plugin_listeners.h"

#include <algorithm>

#include "bridge/call.h"

namespace bridge {

void PluginListeners::add(std::string event, Channel channel) {
    std::lock_guard lock(mutex_);
    listeners_.push_back({std::move(event), std::move(channel)});
}

void PluginListeners::remove(std::string_view event, std::uint32_t channel_id) {
    std::lock_guard lock(mutex_);
    // Removes every matching entry, including duplicates added by repeated registration.
    std::erase_if(listeners_, [&](const Listener& l) { return l.event == event && l.channel.id() == channel_id; });
}

bool PluginListeners::has(std::string_view event) const {
    std::lock_guard lock(mutex_);
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& l) { return l.event == event; });
}

void PluginListeners::emit(std::string_view event, std::string_view json_text) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : listeners_)
        if (l.event == event) l.channel.send_json(json_text);
}

void PluginListeners::document_changed(std::string_view webview, std::uint64_t document) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [&](const Listener& l) {
        // Keeps listeners of the new document and of other web views; a document number of 0 drops
        // all of that web view's listeners.
        return l.channel.page().webview == webview && l.channel.page().document != document;
    });
}

void PluginListeners::add_commands(Module& module, std::shared_ptr<PluginListeners> listeners) {
    module.command("register_listener", [listeners](const Call& call) {
        Arguments args(call);
        auto event = args.required<std::string>("event");
        // The first missing or malformed argument answers with its error and nothing is
        // registered.
        if (!event) return call.respond.error(event.error().message);
        auto channel = args.channel("handler");
        if (!channel) return call.respond.error(channel.error().message);
        listeners->add(std::move(*event), std::move(*channel));
        call.respond.ok(nullptr);
    });
    module.command("remove_listener", [listeners](const Call& call) {
        Arguments args(call);
        auto event = args.required<std::string>("event");
        if (!event) return call.respond.error(event.error().message);
        // channelId must read as an unsigned 32-bit value to match Channel::id().
        auto id = args.required<std::uint32_t>("channelId");
        if (!id) return call.respond.error(id.error().message);
        listeners->remove(*event, *id);
        call.respond.ok(nullptr);
    });
}

}  // namespace bridge
