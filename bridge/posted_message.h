#pragma once
// A call posted as a JSON string to the web view's "ipc" message handler.
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/headers.h"
#include "bridge/json.h"
#include "platform/result.h"

namespace bridge {

struct PostedMessage {
    std::string command;
    std::uint32_t callback = 0, error = 0;
    json::value payload;
    Headers headers;  // options.headers
    bool custom_protocol_ipc_blocked = false;
    std::string invoke_key;
};

// The error is the text the page's console shows.
platform::Result<PostedMessage> parse_posted_message(std::string_view text);

}  // namespace bridge
