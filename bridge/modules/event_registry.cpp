/*
 * Holds the rules and scripts for page events and the registry that routes each emit to its
 * listeners. Listeners are filed by web-view label, then by event name. Each web view is tagged
 * with the document number its listeners belong to. add, remove and document_changed keep that
 * record under one mutex. deliver copies the matching shell listeners and page ids under the lock,
 * then runs the shell listeners and evaluates one script per web view outside it, through the
 * Pages kept by use_pages.
 */
#include "bridge/modules/event_registry.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "bridge/answer.h"

namespace bridge {

using platform::fail;

bool is_valid_event_name(std::string_view name) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(name.data());
    std::int32_t length = static_cast<std::int32_t>(name.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past one code point. It sets c negative on an ill-formed or truncated
        // sequence.
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;  // not UTF-8
        // Example: "app:ready-2" passes, while "a b" fails at the space and "a.b" fails at the
        // dot.
        if (c == '-' || c == '/' || c == ':' || c == '_') continue;
        if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) continue;
        auto type = u_charType(c);
        // Decimal digits, letter numbers and other numbers of any script pass, not only ASCII 0-9.
        if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER) continue;
        return false;
    }
    return true;
}

namespace {

struct KindName {
    EventTarget::Kind kind;
    std::string_view name;
    bool labelled;
};
// One row per kind, giving the text read and written for it and whether a label goes with it.
constexpr KindName kKinds[] = {
    {EventTarget::Kind::Any, "Any", false},        {EventTarget::Kind::AnyLabel, "AnyLabel", true},
    {EventTarget::Kind::App, "App", false},        {EventTarget::Kind::Window, "Window", true},
    {EventTarget::Kind::Webview, "Webview", true}, {EventTarget::Kind::WebviewWindow, "WebviewWindow", true},
};

const KindName& kind_name(EventTarget::Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k;
    // Fallback for a kind that is not in the table.
    return kKinds[0];
}

std::string json_string(std::string_view text) { return json::serialize(json::string(text)); }

}  // namespace

platform::Result<EventTarget> read_event_target(const json::value& value) {
    const auto* object = value.if_object();
    if (!object) return fail("expected an event target object, found " + std::string(describe_kind(value)));
    const auto* kind = object->if_contains("kind");
    if (!kind || !kind->is_string()) return fail("an event target needs a \"kind\" text");
    for (const auto& k : kKinds) {
        // The kind text must match a row exactly, including case. An unlabelled kind ignores any
        // "label" field.
        if (kind->get_string() != k.name) continue;
        EventTarget target{k.kind, {}};
        if (!k.labelled) return target;
        const auto* label = object->if_contains("label");
        if (!label || !label->is_string())
            return fail("an event target of kind " + std::string(k.name) + " needs a \"label\" text");
        // An empty label text is accepted.
        target.label = std::string(label->get_string());
        return target;
    }
    return fail("unknown event target kind " + json_string(kind->get_string()));
}

json::value to_json(const EventTarget& target) {
    const auto& k = kind_name(target.kind);
    json::object out;
    out["kind"] = k.name;
    // Unlabelled kinds are written without a label, so to_json and read_event_target give back the
    // same target.
    if (k.labelled) out["label"] = target.label;
    return out;
}

bool target_reaches(const EventTarget& requested, const EventTarget& listener) {
    using Kind = EventTarget::Kind;
    // Any on either side matches everything, before App or labels are looked at.
    if (requested.kind == Kind::Any || listener.kind == Kind::Any) return true;
    // App matches only App. This is decided before labels are compared, since App targets carry
    // none.
    if (requested.kind == Kind::App || listener.kind == Kind::App) return requested.kind == listener.kind;
    if (requested.label != listener.label) return false;
    // Same label: "anything carrying that label" on either side, and a
    // web-view window is both a window and a web view. A window and a web
    // view are different things even when they share a label.
    if (requested.kind == listener.kind) return true;
    if (requested.kind == Kind::AnyLabel || listener.kind == Kind::AnyLabel) return true;
    // Example: a request to Window "main" reaches a listener on WebviewWindow "main", but a
    // request to Window "main" does not reach one on Webview "main".
    return requested.kind == Kind::WebviewWindow || listener.kind == Kind::WebviewWindow;
}

std::uint32_t next_event_id() {
    static std::atomic<std::uint32_t> counter{1};
    // Relaxed ordering is enough here: only distinct values are needed, not ordering with other
    // memory.
    return counter.fetch_add(1, std::memory_order_relaxed);
}

std::string store_listener_script(std::string_view event, std::uint32_t id, const EventTarget& target,
                                  std::uint32_t handler) {
    std::string s;
    s += "(function () {\n  const store = ";
    // Names go in as JSON strings, which are also valid script string literals, so any event text
    // stays quoted.
    s += json_string(kListenerStore);
    s += ";\n  const event = ";
    s += json_string(event);
    // The store and each event table are made without a prototype, so an event named like an
    // inherited member starts out empty. defineProperty makes them non-writable and
    // non-enumerable, so each is made once and then reused.
    s += ";\n"
         "  if (window[store] === undefined)\n"
         "    Object.defineProperty(window, store, { value: Object.create(null) });\n"
         "  if (window[store][event] === undefined)\n"
         "    Object.defineProperty(window[store], event, { value: Object.create(null) });\n"
         "  Object.defineProperty(window[store][event], ";
    s += std::to_string(id);
    s += ", { value: { target: ";
    s += json::serialize(to_json(target));
    s += ", handlerId: ";
    s += std::to_string(handler);
    // Only the listener entry is configurable, so the page can delete it later.
    s += " }, configurable: true });\n})()";
    return s;
}

std::string deliver_event_script(std::string_view event, std::string_view payload_json,
                                 const std::vector<std::uint32_t>& ids) {
    std::string s;
    // Room for the payload plus the fixed script text and a few ids.
    s.reserve(payload_json.size() + 160);
    s += "(function () { const fn = window[";
    s += json_string(kListenerDispatch);
    // The call is skipped when the page has no dispatch function.
    s += "]; fn && fn({event: ";
    s += json_string(event);
    s += ", payload: ";
    append_json_expression(s, payload_json);
    s += "}, [";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) s += ',';
        s += std::to_string(ids[i]);
    }
    s += "]) })()";
    return s;
}

void EventRegistry::use_pages(const std::shared_ptr<Pages>& pages) {
    std::lock_guard lock(mutex_);
    // Only the first live Pages is kept, and a later one replaces it only once the old one has
    // gone. It is held weakly, so the registry does not keep it alive.
    if (pages_.expired()) pages_ = pages;
}

void EventRegistry::add(const PageRef& page, std::string_view event, std::uint32_t id, EventTarget target) {
    std::lock_guard lock(mutex_);
    // On first use this creates an empty record at document 0.
    auto& view = webviews_[page.webview];
    // A call from a newer document than the one on record: the record is stale.
    if (page.document > view.document) {
        view.events.clear();
        view.document = page.document;
    } else if (page.document < view.document) {
        return;  // from a document that is already gone
    }
    auto it = view.events.find(event);
    if (it == view.events.end()) it = view.events.emplace(std::string(event), std::vector<Listener>{}).first;
    // Ids are appended in registration order, which is the order ids() returns.
    it->second.push_back({id, std::move(target)});
}

void EventRegistry::remove(std::string_view webview, std::string_view event, std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto view = webviews_.find(webview);
    if (view == webviews_.end()) return;
    auto list = view->second.events.find(event);
    if (list == view->second.events.end()) return;
    std::erase_if(list->second, [id](const Listener& l) { return l.id == id; });
    // An emptied event list is removed, but the web view's record and document number stay.
    if (list->second.empty()) view->second.events.erase(list);
}

void EventRegistry::document_changed(std::string_view webview, std::uint64_t document) {
    std::lock_guard lock(mutex_);
    auto view = webviews_.find(webview);
    // A web view with no record does not get one here; its first add creates it.
    if (view == webviews_.end()) return;
    if (document == 0)
        webviews_.erase(view);
    else if (document > view->second.document) {
        view->second.events.clear();
        view->second.document = document;
    }
}

void EventRegistry::listen(std::string event, ShellListener listener) {
    std::lock_guard lock(mutex_);
    // Several shell listeners may share an event, and there is no call to remove one.
    shell_.emplace(std::move(event), std::move(listener));
}

std::vector<std::uint32_t> EventRegistry::ids(std::string_view webview, std::string_view event) const {
    std::lock_guard lock(mutex_);
    std::vector<std::uint32_t> out;
    auto view = webviews_.find(webview);
    if (view == webviews_.end()) return out;
    auto list = view->second.events.find(event);
    if (list == view->second.events.end()) return out;
    // The ids are copied under the lock, so the result stays valid after later changes.
    for (const auto& l : list->second) out.push_back(l.id);
    return out;
}

void EventRegistry::emit(std::string_view event, std::string_view payload_json) {
    deliver(event, payload_json, nullptr);
}

void EventRegistry::emit_to(const EventTarget& target, std::string_view event, std::string_view payload_json) {
    deliver(event, payload_json, &target);
}

void EventRegistry::deliver(std::string_view event, std::string_view payload_json, const EventTarget* target) {
    std::vector<ShellListener> shell;
    std::vector<std::pair<PageRef, std::vector<std::uint32_t>>> pages;
    std::shared_ptr<Pages> out;
    {
        std::lock_guard lock(mutex_);
        // Shell listeners are chosen by event name alone, even for emit_to.
        auto [first, last] = shell_.equal_range(event);
        // Copies of the listeners are taken so they can run after the lock is released.
        for (auto it = first; it != last; ++it) shell.push_back(it->second);
        for (const auto& [label, view] : webviews_) {
            auto list = view.events.find(event);
            if (list == view.events.end()) continue;
            std::vector<std::uint32_t> ids;
            for (const auto& l : list->second)
                if (!target || target_reaches(*target, l.target)) ids.push_back(l.id);
            // The page is addressed at the document on record, the one its listeners belong to.
            pages.push_back({PageRef{label, view.document}, std::move(ids)});
        }
        out = pages_.lock();
    }
    // Outside the lock: a listener may listen or emit in turn.
    for (const auto& listener : shell) listener(payload_json);
    // With no live Pages, the shell listeners have still heard the event, but no page script is
    // run.
    if (!out) return;
    for (auto& [page, ids] : pages) out->evaluate(std::move(page), deliver_event_script(event, payload_json, ids));
}

}  // namespace bridge
