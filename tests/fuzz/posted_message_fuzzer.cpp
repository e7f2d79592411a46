// Strings posted to the message handler.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bridge/answer.h"
#include "bridge/headers.h"
#include "bridge/posted_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto message = bridge::parse_posted_message(text);
    if (!message) {
        // The console line is built from the description; it must be text.
        (void)bridge::json::serialize(bridge::json::string(message.error().message));
        return 0;
    }
    for (const auto& [name, value] : message->headers.entries())
        if (!bridge::is_header_name(name) || !bridge::is_header_value(value)) std::abort();
    auto answer = bridge::json_answer_script(message->callback, bridge::json::serialize(message->payload));
    if (answer.empty()) std::abort();
    return 0;
}
