#pragma once
// The status-bar icon as a StatusNotifierItem: the item object and its menu
// (com.canonical.dbusmenu) exported on the session bus, registered with
// whichever org.kde.StatusNotifierWatcher runs, again whenever one appears.
// Uses GDBus only; the connection is handed in.
#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/gtk/dbus_menu_model.h"
#include "platform/result.h"
#include "platform/tray.h"

namespace platform::gtk {

class StatusNotifierItem {
public:
    struct Handlers {
        std::function<void(const IconEvent&)> icon_event;
        std::function<void(const MenuItem&)> menu_click;
        // The watcher came or went, or a host registered or left.
        std::function<void()> changed;
    };

    // id and title: what hosts list the item by; icon: image, tooltip, menu.
    static Result<std::unique_ptr<StatusNotifierItem>> create(GDBusConnection* bus, std::string id, std::string title,
                                                              const TrayIcon& icon, Handlers handlers);
    ~StatusNotifierItem();
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Whether the watcher's presence has been learnt yet.
    bool watch_settled() const { return watch_settled_; }
    bool watcher_present() const { return !watcher_owner_.empty(); }
    // Registered with a watcher that reports a host.
    bool shown() const { return registered_ && host_registered_; }

private:
    StatusNotifierItem(GDBusConnection* bus, std::string id, std::string title, const TrayIcon& icon,
                       Handlers handlers);
    Outcome export_objects();
    void start();
    void register_with_watcher();
    void read_host_state();
    void set_host(bool registered);
    void icon_clicked(MouseButton button, int x, int y);
    void menu_opened();

    static void on_item_call(GDBusConnection*, const char* sender, const char* path, const char* iface,
                             const char* method, GVariant* params, GDBusMethodInvocation* call, gpointer self);
    static GVariant* on_item_property(GDBusConnection*, const char* sender, const char* path, const char* iface,
                                      const char* name, GError** error, gpointer self);
    static void on_menu_call(GDBusConnection*, const char* sender, const char* path, const char* iface,
                             const char* method, GVariant* params, GDBusMethodInvocation* call, gpointer self);
    static GVariant* on_menu_property(GDBusConnection*, const char* sender, const char* path, const char* iface,
                                      const char* name, GError** error, gpointer self);

    GDBusConnection* bus_;
    std::string id_, title_, icon_id_;
    IconImage image_;
    std::string tooltip_;
    DBusMenuModel menu_;
    Handlers handlers_;
    std::string bus_name_;
    GCancellable* cancellable_;
    guint item_object_ = 0, menu_object_ = 0, name_owner_ = 0, watch_ = 0, host_signals_ = 0;
    bool name_acquired_ = false;
    bool watch_settled_ = false;
    std::string watcher_owner_;
    // Bumped whenever the watcher changes, so late replies meant for an
    // earlier one are dropped.
    unsigned generation_ = 0;
    bool registered_ = false, host_registered_ = false;
};

}  // namespace platform::gtk
