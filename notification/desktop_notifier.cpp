/*
 * Sends notifications to the session bus notification server and, for a delivery that waits,
 * blocks the calling thread until the server reports an action, a close or its own departure.
 * notify_call turns a Delivery into Notify arguments shaped by the server's capabilities. deliver
 * sends them, files a Tracking record under a random UUID, and after the reply maps the server's
 * id to that UUID. Signal handlers on the main loop reach the record through finish or
 * server_changed, which set its answer and wake the waiting thread. registry_mutex_ guards both
 * maps and the departure count, and each Tracking has its own lock.
 */
#include "notification/desktop_notifier.h"

#include <charconv>
#include <chrono>

namespace notification {

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// Limit for every bus call made here, in milliseconds, including the fire-and-forget
// CloseNotification.
constexpr int kCallTimeoutMs = 2000;
// A button's action key is this prefix plus its index, such as "action-0" or "action-1"; button_of
// reads the index back.
constexpr std::string_view kButtonKeyPrefix = "action-";

// Servers with "body-markup" read the body as markup; the page sends text.
std::string escape_markup(std::string_view text) {
    // Only &, < and > are replaced, so "a<b & c" becomes "a&lt;b &amp; c"; quotes pass through
    // unchanged.
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

// Depends only on the capability set, so it can be built and checked without a bus.
NotifyCall notify_call(const Delivery& d, const std::set<std::string>& caps, std::string_view app_name,
                       std::string_view desktop_entry) {
    NotifyCall call;
    call.app_name = app_name;
    call.summary = d.title;
    call.body = caps.count("body-markup") ? escape_markup(d.body) : d.body;
    // Each button reports its own key, so the clicked action is known
    // exactly, whatever the titles are.
    if (d.waiting && caps.count("actions")) {
        // Actions go out only when the delivery waits and the server lists "actions". The first
        // pair is the default action with an empty label, so a click on the notification itself
        // comes back as "default". Two buttons give "default", "", "action-0", title 0,
        // "action-1", title 1.
        call.actions = {std::string(kDefaultActionKey), ""};
        for (std::size_t i = 0; i < d.buttons.size(); ++i) {
            call.actions.push_back(std::string(kButtonKeyPrefix) + std::to_string(i));
            call.actions.push_back(d.buttons[i].title);
        }
    }
    call.hints.emplace_back("desktop-entry", std::string(desktop_entry));
    // No sound or an empty name suppresses sound, the default sound name becomes the desktop's
    // "message-new-instant", and any other name is passed through.
    if (!d.sound || d.sound->empty())
        call.hints.emplace_back("suppress-sound", true);
    else if (*d.sound == kDefaultSoundName)
        call.hints.emplace_back("sound-name", std::string("message-new-instant"));
    else
        call.hints.emplace_back("sound-name", *d.sound);
    return call;
}

std::optional<std::size_t> button_of(std::string_view key) {
    if (!key.starts_with(kButtonKeyPrefix)) return std::nullopt;
    key.remove_prefix(kButtonKeyPrefix.size());
    std::size_t index = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
    // from_chars must consume the rest of the key, so "action-12" gives 12 while "action-",
    // "action-x" and "action-1x" give nothing; a value too big for size_t also gives nothing.
    if (ec != std::errc() || end != key.data() + key.size() || key.empty()) return std::nullopt;
    return index;
}

// Shared by the delivering thread and the signal handlers. done goes from false to true once,
// under mutex, and answer is read only after done is set.
struct DesktopNotifier::Tracking {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    DeliveryAnswer answer;
};

DesktopNotifier::DesktopNotifier(std::string app_name, std::string desktop_entry)
    : app_name_(std::move(app_name)), desktop_entry_(std::move(desktop_entry)) {}

// The handlers were subscribed with this object as their data, so they are detached before the
// connection reference is dropped.
DesktopNotifier::~DesktopNotifier() {
    if (connection_) {
        if (subscription_) g_dbus_connection_signal_unsubscribe(connection_, subscription_);
        if (owner_subscription_) g_dbus_connection_signal_unsubscribe(connection_, owner_subscription_);
        g_object_unref(connection_);
    }
}

GDBusConnection* DesktopNotifier::connection() {
    // Only the first caller connects. If that fails, the once flag is still spent, so connection_
    // stays null and every later delivery returns an empty answer.
    std::call_once(connect_once_, [this] {
        GError* error = nullptr;
        connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (!connection_) {
            g_clear_error(&error);
            return;
        }
        // Called from the task pool, which has no context of its own: the
        // signals are dispatched on the main loop.
        subscription_ = g_dbus_connection_signal_subscribe(connection_, kBusName, kInterface, nullptr, kPath, nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, on_signal, this, nullptr);
        // A server that quits or is replaced never answers what it showed,
        // and the next one may support other things.
        owner_subscription_ = g_dbus_connection_signal_subscribe(
            connection_, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            kBusName, G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, this, nullptr);
    });
    return connection_;
}

std::set<std::string> DesktopNotifier::capabilities(GDBusConnection* bus) {
    // The lock is held across the blocking GetCapabilities call, so concurrent first deliveries
    // wait for one answer instead of each asking.
    std::lock_guard lock(capabilities_mutex_);
    if (capabilities_) return *capabilities_;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kBusName, kPath, kInterface, "GetCapabilities", nullptr,
                                                  G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, &error);
    if (!reply) {
        // No server yet: asked again with the next notification.
        g_clear_error(&error);
        return {};
    }
    std::set<std::string> found;
    GVariantIter* iter = nullptr;
    const char* capability = nullptr;
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &capability)) found.insert(capability);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    capabilities_ = found;
    return found;
}

// Every failure path returns an empty DeliveryAnswer: no bus, a failed Notify, a delivery that
// does not wait, or a server that left.
DeliveryAnswer DesktopNotifier::deliver(const Delivery& delivery) {
    GDBusConnection* bus = connection();
    if (!bus) return {};
    const std::set<std::string> capabilities = this->capabilities(bus);
    NotifyCall call = notify_call(delivery, capabilities, app_name_, desktop_entry_);

    GVariantBuilder actions, hints;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (const auto& a : call.actions) g_variant_builder_add(&actions, "s", a.c_str());
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : call.hints) {
        // The new values are floating references, and adding them to the builder takes them over.
        GVariant* v = std::holds_alternative<bool>(value) ? g_variant_new_boolean(std::get<bool>(value))
                                                          : g_variant_new_string(std::get<std::string>(value).c_str());
        g_variant_builder_add(&hints, "{sv}", name.c_str(), v);
    }

    auto tracking = std::make_shared<Tracking>();
    char* uuid_text = g_uuid_string_random();
    std::string uuid(uuid_text);
    g_free(uuid_text);
    std::uint64_t departures = 0;
    {
        std::lock_guard lock(registry_mutex_);
        registry_[uuid] = tracking;
        departures = departures_;
    }
    auto forget = [&](std::optional<std::uint32_t> server_id) {
        std::lock_guard lock(registry_mutex_);
        registry_.erase(uuid);
        if (server_id) by_server_id_.erase(*server_id);
    };

    GError* error = nullptr;
    // Delivered means the server took it and named it; 2 s at most.
    GVariant* reply = g_dbus_connection_call_sync(
        bus, kBusName, kPath, kInterface, "Notify",
        g_variant_new("(susssasa{sv}i)", call.app_name.c_str(), 0u, "", call.summary.c_str(), call.body.c_str(),
                      &actions, &hints, -1),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        forget(std::nullopt);
        return {};
    }
    std::uint32_t server_id = 0;
    g_variant_get(reply, "(u)", &server_id);
    g_variant_unref(reply);
    // Without action support the server can report no answer at all.
    if (!delivery.waiting || !capabilities.count("actions")) {
        forget(std::nullopt);
        return {};
    }
    {
        // A server that left after the snapshot could not release this delivery, because it was
        // not yet in by_server_id_. The delivery is dropped here instead of waiting for an answer
        // that never comes.
        std::lock_guard lock(registry_mutex_);
        if (departures_ != departures) {
            registry_.erase(uuid);
            return {};
        }
        // Only from here can finish and server_changed find the record through the server's id.
        by_server_id_[server_id] = uuid;
    }
    DeliveryAnswer answer;
    {
        std::unique_lock lock(tracking->mutex);
        // There is no timeout; only finish or server_changed ends this wait.
        tracking->changed.wait(lock, [&] { return tracking->done; });
        answer = tracking->answer;
    }
    forget(server_id);
    return answer;
}

// Looks up id to UUID to Tracking under the registry lock, releases it, then takes the record's
// own lock, so the two locks are never held together. Ids with no waiting delivery are ignored.
void DesktopNotifier::finish(std::uint32_t server_id, DeliveryAnswer answer) {
    std::shared_ptr<Tracking> tracking;
    {
        std::lock_guard lock(registry_mutex_);
        auto id = by_server_id_.find(server_id);
        if (id == by_server_id_.end()) return;
        auto record = registry_.find(id->second);
        if (record == registry_.end()) return;
        tracking = record->second;
    }
    std::lock_guard lock(tracking->mutex);
    if (tracking->done) return;  // the first answer stands
    tracking->done = true;
    tracking->answer = answer;
    tracking->changed.notify_all();
}

// Capabilities are always dropped. Waiters are released with an empty answer, and departures_ is
// raised, only when a previous owner existed.
void DesktopNotifier::server_changed(bool old_server_gone) {
    {
        std::lock_guard lock(capabilities_mutex_);
        capabilities_.reset();
    }
    if (!old_server_gone) return;
    std::vector<std::shared_ptr<Tracking>> waiting;
    {
        std::lock_guard lock(registry_mutex_);
        ++departures_;
        for (const auto& [server_id, uuid] : by_server_id_)
            if (auto record = registry_.find(uuid); record != registry_.end()) waiting.push_back(record->second);
    }
    for (const auto& tracking : waiting) {
        std::lock_guard lock(tracking->mutex);
        if (tracking->done) continue;
        tracking->done = true;
        tracking->answer = {};
        tracking->changed.notify_all();
    }
}

void DesktopNotifier::on_owner_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                                       GVariant* parameters, gpointer data) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    const char* old_owner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", nullptr, &old_owner, nullptr);
    // An empty old owner means the name just gained its first owner, so only the capabilities are
    // reset.
    static_cast<DesktopNotifier*>(data)->server_changed(*old_owner != '\0');
}

void DesktopNotifier::on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                                GVariant* parameters, gpointer data) {
    auto* self = static_cast<DesktopNotifier*>(data);
    std::string_view name(signal);
    if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        std::uint32_t id = 0;
        const char* key = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &key);
        DeliveryAnswer answer;
        // An unknown key leaves the answer empty, and it still ends the wait.
        if (key == kDefaultActionKey)
            answer.kind = DeliveryAnswer::Kind::Click;
        else if (auto button = button_of(key))
            answer = {DeliveryAnswer::Kind::Button, *button};
        self->finish(id, answer);
        // Some servers leave the notification up after an action; it has
        // been answered, so take it away.
        g_dbus_connection_call(self->connection_, kBusName, kPath, kInterface, "CloseNotification",
                               g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
                               nullptr, nullptr);
    } else if (name == "NotificationClosed" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        std::uint32_t id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        // A close for any reason ends the wait with an empty answer. After an ActionInvoked it is
        // ignored, since the first answer stands.
        self->finish(id, {});
    }
}

}  // namespace notification
