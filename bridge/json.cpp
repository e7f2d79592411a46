/*
 * Wraps Boost.JSON parsing with a deeper nesting limit. It also adds helpers that name a value's
 * kind for error messages and narrow integers to 32 bits.
 */
#include "bridge/json.h"

namespace bridge {

platform::Result<json::value> parse_json(std::string_view text) {
    json::parse_options options;
    // The parser keeps its own stack, so depth costs no native stack; 32, the
    // default, is too shallow for page data.
    options.max_depth = 512;
    json::parser parser(json::storage_ptr(), options);
    json::error_code ec;
    // write takes the whole text as one complete JSON document. On error, used is the count of
    // bytes consumed, and it goes into the message.
    std::size_t used = parser.write(text.data(), text.size(), ec);
    if (ec) return platform::fail(ec.message() + " at byte " + std::to_string(used));
    return parser.release();
}

std::string_view describe_kind(const json::value& value) {
    switch (value.kind()) {
        case json::kind::null:
            return "null";
        case json::kind::bool_:
            return "a boolean";
        case json::kind::int64:
        case json::kind::uint64:
            return "an integer";
        case json::kind::double_:
            return "a number";
        case json::kind::string:
            return "a string";
        case json::kind::array:
            return "an array";
        case json::kind::object:
            return "an object";
    }
    // Reached only for a kind outside the listed cases.
    return "a value";
}

// Only integer kinds qualify. A double such as 3.0 gives nullopt, and so do -1 and 4294967296.
std::optional<std::uint32_t> as_u32(const json::value& value) {
    if (value.is_int64()) {
        auto v = value.get_int64();
        if (v >= 0 && v <= static_cast<std::int64_t>(UINT32_MAX)) return static_cast<std::uint32_t>(v);
    } else if (value.is_uint64()) {
        auto v = value.get_uint64();
        if (v <= UINT32_MAX) return static_cast<std::uint32_t>(v);
    }
    return std::nullopt;
}

}  // namespace bridge
