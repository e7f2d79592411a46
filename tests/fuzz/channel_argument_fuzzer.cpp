// Channel arguments, both as JSON values and as raw strings.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/channel.h"
#include "bridge/identifiers.h"
#include "bridge/json.h"

namespace {

void check(const bridge::json::value& value) {
    auto id = bridge::read_channel_id(value);
    if (!id) {
        if (!id.error().message.starts_with("invalid channel value `")) std::abort();
        return;
    }
    // Whatever was accepted names that id once written back in bridge form.
    auto again = bridge::read_channel_id(
        bridge::json::value(std::string(bridge::names::kChannelPrefix) + std::to_string(id.value())));
    if (!again || again.value() != id.value()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    check(bridge::json::value(bridge::json::string(text)));
    if (auto parsed = bridge::parse_json(text)) check(parsed.value());
    return 0;
}
