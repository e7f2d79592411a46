#pragma once
// JSON for the bridge: Boost.JSON values, plus the few helpers every reader
// of page data needs.
#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace bridge {

namespace json = boost::json;

// Parses one JSON text; the error is the reader's description with the byte
// offset where it stopped.
platform::Result<json::value> parse_json(std::string_view text);

// "a string", "an object", ... for messages about a value of the wrong kind.
std::string_view describe_kind(const json::value& value);

// The value as an unsigned 32-bit integer, when it is a JSON integer in range.
std::optional<std::uint32_t> as_u32(const json::value& value);

}  // namespace bridge
