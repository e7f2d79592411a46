#pragma once
// Readers of the notification module's arguments: the options of "notify"
// (with the echo that travels back in an action answer), the action types,
// and the ids of "remove_active".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/json.h"
#include "platform/result.h"

namespace notification {

namespace json = bridge::json;

struct Options {
    std::int32_t id = 0;
    std::optional<std::string> title;  // absent or null: the product name is shown
    std::string body;
    std::optional<std::string> sound;
    std::optional<std::string> action_type_id;
    // All 23 keys in their fixed order, absent ones as their defaults.
    json::object echo;
};

// The error is the reason, naming the key ("\"when\": must not be negative").
platform::Result<Options> read_options(const json::value& options, const std::function<std::int32_t()>& random_id);

struct Action {
    std::string id;
    std::string title;
};

struct ActionType {
    std::string id;
    std::vector<Action> actions;
    json::object stored;  // the whole type as received
};

platform::Result<std::vector<ActionType>> read_action_types(const json::value& types);

// Absent, null, or an array of {"id": n} or [n]; nothing else is read.
platform::Outcome check_notification_ids(const json::value* notifications);

}  // namespace notification
