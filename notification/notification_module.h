#pragma once
// The "notification" module: shows notifications for pages and reports the
// user's answer as an "actionPerformed" event to the page's listeners.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/call.h"
#include "bridge/module.h"
#include "bridge/plugin_listeners.h"
#include "notification/notifier.h"
#include "notification/options.h"

namespace notification {

// Runs a task off the calling thread (the shell's task pool).
using Spawn = std::function<void(std::function<void()>)>;

// Shared by every command and delivery for the whole run; each collection
// has its own lock, never both held at once.
class NotificationState : public std::enable_shared_from_this<NotificationState> {
public:
    NotificationState(std::shared_ptr<Notifier> notifier, std::string product_name);
    // The task pool; until it is set, tasks run where they are started.
    void set_spawn(Spawn spawn) { spawn_ = std::move(spawn); }
    void spawn(std::function<void()> task) const { spawn_ ? spawn_(std::move(task)) : task(); }
    // Where a waiting delivery runs: by default a detached thread of its own,
    // since it holds the thread for as long as the notification stays up.
    void set_waiting_runner(Spawn runner) { waiting_runner_ = std::move(runner); }

    void register_action_types(std::vector<ActionType> types);
    std::vector<Action> actions_of(const std::string& action_type_id) const;
    // The page listener list; entries stay until a page removes them.
    const std::shared_ptr<bridge::PluginListeners>& listeners() const { return listeners_; }

    // Composes and starts one delivery; returns at once.
    void notify(const Options& options);


private:
    std::shared_ptr<Notifier> notifier_;
    std::string product_name_;
    Spawn spawn_;
    Spawn waiting_runner_;
    mutable std::mutex types_mutex_;
    std::map<std::string, ActionType, std::less<>> types_;
    std::shared_ptr<bridge::PluginListeners> listeners_ = std::make_shared<bridge::PluginListeners>();
};

// The "actionPerformed" payload for an answer, or nothing when the answer
// produces no event.
std::optional<std::string> action_answer(const DeliveryAnswer& answer, const std::vector<Action>& buttons,
                                         const json::object& echo);

bridge::Module module(std::shared_ptr<NotificationState> state);

// The module as the shell installs it: the desktop's notification server,
// the shell's task pool.
bridge::Module module();

}  // namespace notification
