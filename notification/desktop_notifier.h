#pragma once
// Notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
#include <gio/gio.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "notification/notifier.h"

namespace notification {

// The arguments of one Notify call, built without a bus.
struct NotifyCall {
    std::string app_name;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;  // key, label, key, label, ...
    std::vector<std::pair<std::string, std::variant<std::string, bool>>> hints;
};

// Sound names that ask for the desktop's default message sound.
inline constexpr std::string_view kDefaultSoundName = "NSUserNotificationDefaultSoundName";
inline constexpr std::string_view kDefaultActionKey = "default";

NotifyCall notify_call(const Delivery& delivery, const std::set<std::string>& capabilities,
                       std::string_view app_name, std::string_view desktop_entry);
// The button index an action key names; nothing for "default" or a stranger.
std::optional<std::size_t> button_of(std::string_view action_key);

class DesktopNotifier final : public Notifier {
public:
    DesktopNotifier(std::string app_name, std::string desktop_entry);
    ~DesktopNotifier() override;
    DeliveryAnswer deliver(const Delivery& delivery) override;

private:
    struct Tracking;
    // The bus, found on first use.
    GDBusConnection* connection();
    // The current server's capabilities, asked again after the server changed.
    std::set<std::string> capabilities(GDBusConnection* bus);
    static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char* signal,
                          GVariant* parameters, gpointer self);
    static void on_owner_changed(GDBusConnection*, const char*, const char*, const char*, const char*,
                                 GVariant* parameters, gpointer self);
    void finish(std::uint32_t server_id, DeliveryAnswer answer);
    // Another server, or none, owns the name now: the waiting notifications
    // will not be answered, and what the server can do must be asked again.
    void server_changed(bool old_server_gone);

    std::string app_name_, desktop_entry_;
    std::once_flag connect_once_;
    GDBusConnection* connection_ = nullptr;
    std::mutex capabilities_mutex_;
    std::optional<std::set<std::string>> capabilities_;
    guint subscription_ = 0;
    guint owner_subscription_ = 0;

    // Deliveries in flight, keyed by a random UUID; the server's id finds them.
    std::mutex registry_mutex_;
    std::map<std::string, std::shared_ptr<Tracking>> registry_;
    std::map<std::uint32_t, std::string> by_server_id_;
    // Counts departures of the server, so a delivery can tell whether its
    // server left before the delivery was registered.
    std::uint64_t departures_ = 0;
};

}  // namespace notification
