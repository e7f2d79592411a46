/*
 * Turns the JSON text a page posts into a PostedMessage, reading members in a fixed order (cmd,
 * callback, error, payload, options, invoke key) and stopping at the first failure. Each error is
 * the text the page's console shows, most in the form "invalid type for `member`: expected X,
 * found Y". The payload is kept as whatever JSON value it is, and options, with its headers and
 * customProtocolIpcBlocked members, may be absent or null.
 */
#include "bridge/posted_message.h"

#include "bridge/identifiers.h"

namespace bridge {

using platform::fail;

namespace {

std::string wrong_type(std::string_view member, std::string_view expected, const json::value& v) {
    return "invalid type for `" + std::string(member) + "`: expected " + std::string(expected) + ", found " +
           std::string(describe_kind(v));
}

// Returns a pointer into the parsed object, valid only while that object lives.
platform::Result<const json::value*> required(const json::object& o, std::string_view member) {
    auto* v = o.if_contains(member);
    if (!v) return fail("missing field `" + std::string(member) + "`");
    return v;
}

platform::Result<std::string> string_member(const json::object& o, std::string_view member) {
    auto v = required(o, member);
    if (!v) return v.error();
    if (!v.value()->is_string()) return fail(wrong_type(member, "a string", *v.value()));
    return std::string(v.value()->get_string());
}

platform::Result<std::uint32_t> id_member(const json::object& o, std::string_view member) {
    auto v = required(o, member);
    if (!v) return v.error();
    // Any value as_u32 rejects, whether of another type or out of range, gets the same type
    // message.
    auto id = as_u32(*v.value());
    if (!id) return fail(wrong_type(member, "an unsigned 32-bit integer", *v.value()));
    return *id;
}

platform::Outcome read_options(const json::value& options, PostedMessage& out) {
    // A null options value counts as absent.
    if (options.is_null()) return platform::Ok{};
    if (!options.is_object()) return fail(wrong_type("options", "an object", options));
    const auto& o = options.get_object();
    // A null headers member is ignored; each header name and value is checked before it is added,
    // and the first bad one fails the whole message.
    if (auto* headers = o.if_contains("headers"); headers && !headers->is_null()) {
        if (!headers->is_object()) return fail(wrong_type("options.headers", "an object", *headers));
        for (const auto& [name, value] : headers->get_object()) {
            if (!value.is_string()) return fail(wrong_type("options.headers." + std::string(name), "a string", value));
            if (!is_header_name(name) || !is_header_value(value.get_string()))
                return fail("invalid header `" + std::string(name) + "` `" + std::string(value.get_string()) + "`");
            out.headers.add(std::string(name), std::string(value.get_string()));
        }
    }
    // The flag stays false when the member is absent or null.
    if (auto* blocked = o.if_contains("customProtocolIpcBlocked"); blocked && !blocked->is_null()) {
        if (!blocked->is_bool()) return fail(wrong_type("options.customProtocolIpcBlocked", "a boolean", *blocked));
        out.custom_protocol_ipc_blocked = blocked->get_bool();
    }
    return platform::Ok{};
}

}  // namespace

platform::Result<PostedMessage> parse_posted_message(std::string_view text) {
    auto parsed = parse_json(text);
    if (!parsed) return parsed.error();
    if (!parsed->is_object())
        return fail("invalid type: expected a message object, found " + std::string(describe_kind(parsed.value())));
    // A reference into parsed, which lives to the end of the function, so the payload can be moved
    // out of it below.
    auto& o = parsed->get_object();

    PostedMessage message;
    auto cmd = string_member(o, "cmd");
    if (!cmd) return cmd.error();
    message.command = std::move(cmd.value());
    auto callback = id_member(o, "callback");
    if (!callback) return callback.error();
    message.callback = callback.value();
    auto error = id_member(o, "error");
    if (!error) return error.error();
    message.error = error.value();
    // JSON.stringify leaves out a payload of undefined; that reads as null.
    if (auto* payload = o.if_contains("payload")) message.payload = std::move(*payload);
    if (auto* options = o.if_contains("options"))
        if (auto r = read_options(*options, message); !r) return r.error();
    // The invoke key is read last, so a message with a bad callback, error or options reports that
    // rather than a missing key.
    auto key = string_member(o, names::kInvokeKeyField);
    if (!key) return key.error();
    message.invoke_key = std::move(key.value());
    return message;
}

}  // namespace bridge
