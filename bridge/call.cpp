/*
 * Converts JSON argument values to C++ types and reads named members out of a call's body with
 * shared error texts. Each read_value overload checks one JSON kind and returns either the value
 * or an "expected …, found …" message. Arguments::member finds the member in the body, and
 * required, optional and channel build on it, wrapping any read_value message with the key and the
 * command name.
 */
#include "bridge/call.h"

namespace bridge {

using platform::fail;

namespace {
std::string expected(std::string_view what, const json::value& v) {
    return "expected " + std::string(what) + ", found " + std::string(describe_kind(v));
}
}  // namespace

platform::Result<std::string> read_value(const json::value& v, std::string*) {
    if (!v.is_string()) return fail(expected("a string", v));
    return std::string(v.get_string());
}
platform::Result<bool> read_value(const json::value& v, bool*) {
    if (!v.is_bool()) return fail(expected("a boolean", v));
    return v.get_bool();
}
platform::Result<std::int64_t> read_value(const json::value& v, std::int64_t*) {
    // Any int64 is accepted, and a uint64 only up to INT64_MAX: 9223372036854775807 reads, but
    // 9223372036854775808 fails.
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(v.get_uint64());
    return fail(expected("a signed 64-bit integer", v));
}
platform::Result<std::uint32_t> read_value(const json::value& v, std::uint32_t*) {
    if (auto n = as_u32(v)) return *n;
    return fail(expected("an unsigned 32-bit integer", v));
}
platform::Result<double> read_value(const json::value& v, double*) {
    // Any number kind, integers included, is accepted and converted to double.
    if (!v.is_number()) return fail(expected("a number", v));
    return v.to_number<double>();
}
platform::Result<json::object> read_value(const json::value& v, json::object*) {
    if (!v.is_object()) return fail(expected("an object", v));
    return v.get_object();
}
platform::Result<json::array> read_value(const json::value& v, json::array*) {
    if (!v.is_array()) return fail(expected("an array", v));
    return v.get_array();
}
// The catch-all reader returns any value as it is, null included.
platform::Result<json::value> read_value(const json::value& v, json::value*) { return v; }

std::string Arguments::missing(std::string_view key) const {
    return "command " + std::string(call_.command) + " missing required key " + std::string(key);
}

std::string Arguments::invalid(std::string_view key, std::string_view description) const {
    return "invalid args `" + std::string(key) + "` for command `" + std::string(call_.command) +
           "`: " + std::string(description);
}

platform::Result<const json::value*> Arguments::member(std::string_view key) const {
    // A bytes body has no members, so every key read on it fails instead of reading as missing.
    if (std::holds_alternative<RawBytes>(call_.body))
        return fail(invalid(key, "the call carried a bytes payload, not a JSON object of arguments"));
    const auto& body = std::get<json::value>(call_.body);
    // A null body reads as an empty object: every member is absent, so required() reports it
    // missing and optional() yields nothing.
    if (body.is_null()) return static_cast<const json::value*>(nullptr);
    if (!body.is_object()) return fail(invalid(key, expected("an object of arguments", body)));
    // Yields nullptr when the key is absent.
    return body.get_object().if_contains(key);
}

platform::Result<Channel> Arguments::channel(std::string_view key) const {
    auto m = member(key);
    if (!m) return m.error();
    // An absent channel argument is a missing-key error; there is no optional form.
    if (!m.value()) return fail(missing(key));
    auto id = read_channel_id(*m.value());
    if (!id) return id.error();
    // The channel is bound to the calling page, so its messages go back to the document that made
    // the call.
    return call_.channel(id.value());
}

}  // namespace bridge
