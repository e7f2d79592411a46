/*
 * Delivers ordered messages from the shell to one page callback, and holds large ones until the
 * page fetches them. A Channel numbers each message from a counter its copies share. It then
 * either evaluates a script that runs the callback with the message inline, or parks the data in
 * ChannelQueue and evaluates a script that calls the fetch command and runs the callback with the
 * response. ChannelQueue guards everything with one mutex and ties each parked entry to the web
 * view and document it was sent to. document_committed discards the entries of replaced documents,
 * and take hands each entry out once, to that document only.
 */
#include "bridge/channel.h"

#include "bridge/call.h"
#include "bridge/identifiers.h"

namespace bridge {

std::optional<std::uint32_t> ChannelQueue::park(const PageRef& page, ParkedMessage message) {
    std::lock_guard lock(mutex_);
    auto doc = documents_.find(page.webview);
    // Parking is refused unless the page's document is the one last committed in its web view, and
    // document 0 is always refused, so data for a page that has navigated away is never stored.
    if (doc == documents_.end() || doc->second != page.document || page.document == 0) return std::nullopt;
    if (entries_.size() > UINT32_MAX) return std::nullopt;
    // Example: with next_id_ 5 and ids 5 and 6 still parked, the new id is 7 and next_id_ becomes
    // 8.
    std::uint32_t id = next_id_;
    while (entries_.contains(id)) ++id;  // wraps; ids still waiting for their fetch are skipped
    next_id_ = id + 1;
    entries_.emplace(id, Entry{page, std::move(message)});
    return id;
}

std::optional<ParkedMessage> ChannelQueue::take(const PageRef& page, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    // Both the web view and the document must match, so another document cannot fetch the data by
    // its id; a failed take leaves the entry in place.
    if (it == entries_.end() || it->second.page.webview != page.webview || it->second.page.document != page.document)
        return std::nullopt;
    ParkedMessage message = std::move(it->second.message);
    entries_.erase(it);
    return message;
}

void ChannelQueue::document_committed(std::string_view webview, std::uint64_t document) {
    std::lock_guard lock(mutex_);
    // Drops this web view's entries that were sent to any other document; with document 0 that is
    // all of them.
    std::erase_if(entries_, [&](const auto& e) {
        return e.second.page.webview == webview && e.second.page.document != document;
    });
    if (document == 0) {
        // Forgetting the web view makes every later park for it fail.
        if (auto it = documents_.find(webview); it != documents_.end()) documents_.erase(it);
    } else {
        documents_.insert_or_assign(std::string(webview), document);
    }
}

std::size_t ChannelQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void ChannelQueue::set_next_id(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    next_id_ = id;
}

Channel::Channel(std::uint32_t id, PageRef page, std::shared_ptr<Pages> pages, std::shared_ptr<ChannelQueue> queue)
    : id_(id),
      page_(std::move(page)),
      pages_(std::move(pages)),
      queue_(std::move(queue)),
      next_index_(std::make_shared<std::atomic<std::uint32_t>>(0)) {}

void Channel::push(std::uint32_t index, std::string item) const {
    // The item arrives as an unclosed object literal, and the index plus the closing brace finish
    // it; for index 3 this appends ", index: 3 }".
    item += ", index: ";
    item += std::to_string(index);
    item += " }";
    pages_->evaluate(page_, run_callback_script(id_, item));
}

void Channel::send(const json::value& value) const { send_json(json::serialize(value)); }

void Channel::send_json(std::string_view json_text) const {
    // The index is taken before choosing push or park, so pushed and parked messages share one
    // numbering.
    auto index = next_index_->fetch_add(1, std::memory_order_relaxed);
    // JSON texts of 8192 bytes or more are parked instead of pushed.
    if (json_text.size() >= kChannelJsonPushLimit) return park(index, {true, std::string(json_text)});
    std::string item = "{ message: ";
    append_json_expression(item, json_text);
    push(index, std::move(item));
}

void Channel::send_bytes(std::string_view bytes) const {
    auto index = next_index_->fetch_add(1, std::memory_order_relaxed);
    // Byte payloads of 1024 bytes or more are parked.
    if (bytes.size() >= kChannelRawPushLimit) return park(index, {false, std::string(bytes)});
    push(index, "{ message: new Uint8Array(" + bytes_as_json_array(bytes) + ").buffer");
}

void Channel::park(std::uint32_t index, ParkedMessage message) const {
    auto data_id = queue_->park(page_, std::move(message));
    if (!data_id) return;  // the document is gone; nobody would fetch it
    std::string internals = "window." + std::string(names::kInternals);
    // The page fetches the parked data with its id in a header, then runs the channel callback
    // with the response and the message's original index.
    std::string script = internals + ".invoke('" + std::string(names::kChannelFetch) + "', null, { headers: { '" +
                         std::string(names::kChannelIdHeader) + "': '" + std::to_string(*data_id) +
                         "' } }).then((response) => " + internals + ".runCallback(" + std::to_string(id_) +
                         ", { message: response, index: " + std::to_string(index) + " })).catch(console.error)";
    pages_->evaluate(page_, std::move(script));
}

void Channel::close() const {
    // The end item carries the count of indexes taken so far; after three sends it says index 3.
    auto sent = next_index_->load(std::memory_order_relaxed);
    pages_->evaluate(page_, run_callback_script(id_, "{ end: true, index: " + std::to_string(sent) + " }"));
}

platform::Result<std::uint32_t> read_channel_id(const json::value& value) {
    auto reject = [&] {
        std::string shown = value.is_string() ? std::string(value.get_string()) : json::serialize(value);
        return platform::fail("invalid channel value `" + shown + "`, expected a string in the `" +
                              std::string(names::kChannelPrefix) + "ID` format");
    };
    if (!value.is_string()) return reject();
    std::string_view text = value.get_string();
    // The prefix may appear anywhere in the string, and the id is the text after it:
    // "__CHANNEL__:42" gives 42, while a non-numeric rest is rejected.
    auto at = text.find(names::kChannelPrefix);
    if (at == std::string_view::npos) return reject();
    auto id = parse_u32(text.substr(at + names::kChannelPrefix.size()));
    if (!id) return reject();
    return *id;
}

Module channel_module(std::shared_ptr<ChannelQueue> queue) {
    Module module{std::string(names::kChannelModule)};
    module.command("fetch", [queue](const Call& call) {
        // The data id comes in the header that the park script sets. The entry is taken for the
        // calling page only, so a second fetch of the same id answers "data not found".
        auto header = call.headers.get(names::kChannelIdHeader);
        if (!header) return call.respond.error("missing channel id header");
        auto id = parse_u32(*header);
        if (!id) return call.respond.error("invalid channel id header");
        auto message = queue->take(call.page, *id);
        if (!message) return call.respond.error("data not found");
        auto respond = call.respond;
        if (message->json)
            respond.ok_json(std::move(message->data));
        else
            respond.ok_bytes(std::move(message->data));
    });
    return module;
}

}  // namespace bridge
