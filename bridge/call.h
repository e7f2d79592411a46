#pragma once
// One admitted call as a command sees it, and the readers of its arguments.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "bridge/answer.h"
#include "bridge/channel.h"
#include "bridge/headers.h"
#include "bridge/json.h"
#include "bridge/module.h"
#include "bridge/pages.h"
#include "bridge/permission_set.h"
#include "platform/result.h"

namespace bridge {

// A call's arguments: a JSON value, or raw bytes sent as
// "application/octet-stream" on the scheme transport.
struct RawBytes {
    std::string bytes;
};
using Body = std::variant<json::value, RawBytes>;

// One admitted call as a command sees it. Valid for the handler's
// synchronous part; copy what an answer given later needs (the responder
// and channels are safe to copy and keep).
struct Call {
    std::string_view command;  // the command name after "|"
    const Body& body;
    const Headers& headers;
    Responder respond;
    PageRef page;             // the calling document
    std::string_view window;  // label of the calling window
    std::span<const Grant* const> grants;
    std::shared_ptr<Pages> pages;
    std::shared_ptr<ChannelQueue> channels;

    Channel channel(std::uint32_t id) const { return Channel(id, page, pages, channels); }
};

// Reads a command's arguments from its JSON object, one member per argument,
// with the refusal texts every command shares. A null body reads as {}.
class Arguments {
public:
    explicit Arguments(const Call& call) : call_(call) {}

    // Absent (or, for optional, null) members: a missing-key error for
    // required(), nothing for optional().
    template <class T>
    platform::Result<T> required(std::string_view key) const;
    template <class T>
    platform::Result<std::optional<T>> optional(std::string_view key) const;

    // A channel argument, "__CHANNEL__:<id>".
    platform::Result<Channel> channel(std::string_view key) const;

    std::string missing(std::string_view key) const;
    std::string invalid(std::string_view key, std::string_view description) const;

private:
    // The member, nullptr when absent; an error when the body has no members.
    platform::Result<const json::value*> member(std::string_view key) const;
    const Call& call_;
};

// Converts one JSON value; the error is the reader's description.
platform::Result<std::string> read_value(const json::value& v, std::string*);
platform::Result<bool> read_value(const json::value& v, bool*);
platform::Result<std::int64_t> read_value(const json::value& v, std::int64_t*);
platform::Result<std::uint32_t> read_value(const json::value& v, std::uint32_t*);
platform::Result<double> read_value(const json::value& v, double*);
platform::Result<json::object> read_value(const json::value& v, json::object*);
platform::Result<json::array> read_value(const json::value& v, json::array*);
platform::Result<json::value> read_value(const json::value& v, json::value*);

template <class T>
platform::Result<T> Arguments::required(std::string_view key) const {
    auto m = member(key);
    if (!m) return m.error();
    if (!m.value()) return platform::fail(missing(key));
    auto v = read_value(*m.value(), static_cast<T*>(nullptr));
    if (!v) return platform::fail(invalid(key, v.error().message));
    return std::move(v.value());
}

template <class T>
platform::Result<std::optional<T>> Arguments::optional(std::string_view key) const {
    auto m = member(key);
    if (!m) return m.error();
    if (!m.value() || m.value()->is_null()) return std::optional<T>();
    auto v = read_value(*m.value(), static_cast<T*>(nullptr));
    if (!v) return platform::fail(invalid(key, v.error().message));
    return std::optional<T>(std::move(v.value()));
}

}  // namespace bridge
