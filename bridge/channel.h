#pragma once
// Channels: ordered messages from the shell to one page callback. Small ones
// are pushed into the page as scripts; large ones are parked here and pulled
// by the page with one call of the channel-fetch command.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/answer.h"
#include "bridge/json.h"
#include "bridge/pages.h"
#include "platform/result.h"

namespace bridge {

class Module;

// Pushed as script below these sizes, parked and fetched from them on.
inline constexpr std::size_t kChannelRawPushLimit = 1024;
inline constexpr std::size_t kChannelJsonPushLimit = 8192;

struct ParkedMessage {
    bool json = true;  // false: raw bytes
    std::string data;  // JSON text or bytes
};

// Parked channel data, one per application. Entries belong to the document
// they were sent to: a new document in that web view drops them, and only
// that document can fetch them.
class ChannelQueue {
public:
    // The data id, or nothing when the document is no longer shown.
    std::optional<std::uint32_t> park(const PageRef& page, ParkedMessage message);
    // Removes and returns the entry; each entry is handed out at most once.
    std::optional<ParkedMessage> take(const PageRef& page, std::uint32_t id);
    // document 0: the web view is gone.
    void document_committed(std::string_view webview, std::uint64_t document);

    std::size_t size() const;
    void set_next_id(std::uint32_t id);  // lets tests start near wrap-around or a used id

private:
    struct Entry {
        PageRef page;
        ParkedMessage message;
    };
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Entry> entries_;
    std::map<std::string, std::uint64_t, std::less<>> documents_;
    std::uint32_t next_id_ = 0;
};

// The shell's end of one page channel. Copies share the message counter, so
// indexes stay unique whichever copy sends and from whichever thread.
class Channel {
public:
    Channel(std::uint32_t id, PageRef page, std::shared_ptr<Pages> pages, std::shared_ptr<ChannelQueue> queue);

    std::uint32_t id() const { return id_; }
    const PageRef& page() const { return page_; }

    void send(const json::value& value) const;
    void send_json(std::string_view json_text) const;  // one valid JSON text
    void send_bytes(std::string_view bytes) const;
    // The end item: the page drops its callback once every message arrived.
    void close() const;

private:
    void push(std::uint32_t index, std::string item) const;
    void park(std::uint32_t index, ParkedMessage message) const;

    std::uint32_t id_;
    PageRef page_;
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<ChannelQueue> queue_;
    std::shared_ptr<std::atomic<std::uint32_t>> next_index_;
};

// Reads the channel id from an argument "__CHANNEL__:<id>". The error is the
// text a command reports to the page.
platform::Result<std::uint32_t> read_channel_id(const json::value& value);

// The built-in module that owns the channel-fetch command.
Module channel_module(std::shared_ptr<ChannelQueue> queue);

}  // namespace bridge
