#pragma once
// The page listeners a module keeps for its own events, as pages register
// them with "register_listener" and remove them with "remove_listener":
// (event name, channel) pairs in registration order, duplicates allowed,
// under one lock held only for each look-up or update.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.h"
#include "bridge/module.h"

namespace bridge {

class PluginListeners {
public:
    void add(std::string event, Channel channel);
    // Every entry of that event name on that channel.
    void remove(std::string_view event, std::uint32_t channel_id);
    bool has(std::string_view event) const;
    // Sends the JSON text to every listener of the event, in order.
    void emit(std::string_view event, std::string_view json_text) const;
    // Drops the listeners of the web view's earlier documents.
    void document_changed(std::string_view webview, std::uint64_t document);

    // Adds "register_listener" {event, handler} and "remove_listener"
    // {event, channelId} to the module, both answered where the call arrives.
    static void add_commands(Module& module, std::shared_ptr<PluginListeners> listeners);

private:
    struct Listener {
        std::string event;
        Channel channel;
    };
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
};

}  // namespace bridge
