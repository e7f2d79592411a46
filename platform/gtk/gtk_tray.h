#pragma once
// One status-bar icon on the Linux desktop: a StatusNotifierItem while a
// watcher runs on the session bus, an XEmbed icon (GtkStatusIcon) otherwise.
// With neither host the icon simply is not shown; the shell runs on.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gtk/status_notifier_item.h"
#include "platform/tray.h"

namespace platform::gtk {

class GtkTray {
public:
    struct Handlers {
        std::function<void(const IconEvent&)> icon_event;
        std::function<void(std::string_view id)> menu_click;
    };

    // bus may be null (no session bus): then only the XEmbed icon is tried.
    GtkTray(GDBusConnection* bus, std::string product_name, TrayIcon icon, Handlers handlers);
    ~GtkTray();
    GtkTray(const GtkTray&) = delete;
    GtkTray& operator=(const GtkTray&) = delete;

    // Whether a host shows the icon right now.
    bool shown() const;

private:
    void follow_watcher();
    void use_fallback(bool on);
    static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer self);

    TrayIcon icon_;
    Handlers handlers_;
    std::unique_ptr<StatusNotifierItem> item_;
    GdkPixbuf* pixbuf_ = nullptr;
    GtkStatusIcon* fallback_ = nullptr;
    GtkWidget* fallback_menu_ = nullptr;
};

}  // namespace platform::gtk
