#pragma once
// Page events: the name rule, event targets, and the registry of page
// listeners that "plugin:event|listen" fills and every emit reads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/json.h"
#include "bridge/pages.h"
#include "platform/result.h"

namespace bridge {

// Where a page keeps its listeners, and the function that delivers to them.
inline constexpr std::string_view kListenerStore = "__internal_unstable_listeners_object_id__";
inline constexpr std::string_view kListenerDispatch = "__internal_unstable_listeners_function_id__";

inline constexpr std::string_view kInvalidEventName =
    "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";

// Letters and digits of any script, plus "-", "/", ":" and "_". The empty
// name passes.
bool is_valid_event_name(std::string_view name);

struct EventTarget {
    enum class Kind { Any, AnyLabel, App, Window, Webview, WebviewWindow };
    Kind kind = Kind::Any;
    std::string label;  // empty for Any and App

    bool operator==(const EventTarget&) const = default;
};

platform::Result<EventTarget> read_event_target(const json::value& value);
json::value to_json(const EventTarget& target);
// Whether a listener registered for `listener` hears an event sent to
// `requested` (see the README for the cases between kinds).
bool target_reaches(const EventTarget& requested, const EventTarget& listener);

// Process-wide, never reused within a run.
std::uint32_t next_event_id();

// The script that records one listener in the page's store.
std::string store_listener_script(std::string_view event, std::uint32_t id, const EventTarget& target,
                                  std::uint32_t handler);
// The script that hands one event to the page's listeners with these ids.
std::string deliver_event_script(std::string_view event, std::string_view payload_json,
                                 const std::vector<std::uint32_t>& ids);

// Listeners of every web view, by label and event name, under one lock. The
// shell's own listeners hear every emit of their event.
class EventRegistry {
public:
    using ShellListener = std::function<void(std::string_view payload_json)>;

    void add(const PageRef& page, std::string_view event, std::uint32_t id, EventTarget target);
    void remove(std::string_view webview, std::string_view event, std::uint32_t id);
    // A new document in the web view (document 0: the web view is gone):
    // listeners of the old one are dropped.
    void document_changed(std::string_view webview, std::uint64_t document);
    void listen(std::string event, ShellListener listener);

    // Delivers to the shell's listeners, then evaluates one script per web
    // view that has listeners of the event: every listener for emit, the
    // listeners the target reaches for emit_to (with an empty id list when
    // none does). Pages are those of the listeners' calls.
    void emit(std::string_view event, std::string_view payload_json);
    void emit_to(const EventTarget& target, std::string_view event, std::string_view payload_json);

    // Ids registered for that web view and event, in registration order.
    std::vector<std::uint32_t> ids(std::string_view webview, std::string_view event) const;
    void use_pages(const std::shared_ptr<Pages>& pages);

private:
    struct Listener {
        std::uint32_t id;
        EventTarget target;
    };
    struct WebViewListeners {
        std::uint64_t document = 0;
        std::map<std::string, std::vector<Listener>, std::less<>> events;
    };
    void deliver(std::string_view event, std::string_view payload_json, const EventTarget* target);

    mutable std::mutex mutex_;
    std::map<std::string, WebViewListeners, std::less<>> webviews_;
    std::multimap<std::string, ShellListener, std::less<>> shell_;
    std::weak_ptr<Pages> pages_;
};

}  // namespace bridge
