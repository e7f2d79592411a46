#include "platform/gtk/gtk_tray.h"

#include "platform/gtk/gtk_menu.h"

// GtkStatusIcon is deprecated, yet it is the only XEmbed tray icon GTK 3 has.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace platform::gtk {

GtkTray::GtkTray(GDBusConnection* bus, std::string product_name, TrayIcon icon, Handlers handlers)
    : icon_(std::move(icon)), handlers_(std::move(handlers)) {
    if (icon_.id.empty()) {
        static unsigned count = 0;
        icon_.id = "tray-" + std::to_string(++count);
    }
    if (bus) {
        StatusNotifierItem::Handlers item_handlers;
        item_handlers.icon_event = handlers_.icon_event;
        item_handlers.menu_click = [this](const MenuItem& item) {
            if (handlers_.menu_click) handlers_.menu_click(item.id);
        };
        item_handlers.changed = [this] { follow_watcher(); };
        auto item = StatusNotifierItem::create(bus, product_name, product_name, icon_, std::move(item_handlers));
        if (item) item_ = std::move(item.value());
    }
    // Without a bus there is no watcher to wait for.
    if (!item_) use_fallback(true);
}

GtkTray::~GtkTray() {
    item_.reset();
    if (fallback_) {
        g_signal_handlers_disconnect_by_data(fallback_, this);
        gtk_status_icon_set_visible(fallback_, FALSE);
        g_object_unref(fallback_);
    }
    if (fallback_menu_) {
        gtk_widget_destroy(fallback_menu_);
        g_object_unref(fallback_menu_);
    }
    if (pixbuf_) g_object_unref(pixbuf_);
}

bool GtkTray::shown() const {
    if (item_ && item_->shown()) return true;
    return fallback_ && gtk_status_icon_get_visible(fallback_) && gtk_status_icon_is_embedded(fallback_);
}

// The XEmbed icon stands in only while no watcher runs: when a panel with a
// watcher (re)starts, the item registers there and the stand-in goes away.
void GtkTray::follow_watcher() {
    if (item_->watch_settled()) use_fallback(!item_->watcher_present());
}

void GtkTray::use_fallback(bool on) {
    if (!on) {
        if (fallback_) gtk_status_icon_set_visible(fallback_, FALSE);
        return;
    }
    if (!fallback_) {
        const IconImage& image = icon_.image;
        if (image.width > 0 && image.height > 0 &&
            image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4)
            pixbuf_ = gdk_pixbuf_new_from_data(icon_.image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                               image.height, image.width * 4, nullptr, nullptr);
        fallback_ = pixbuf_ ? gtk_status_icon_new_from_pixbuf(pixbuf_) : gtk_status_icon_new();
        gtk_status_icon_set_tooltip_text(fallback_, icon_.tooltip.c_str());
        gtk_status_icon_set_title(fallback_, icon_.tooltip.c_str());
        fallback_menu_ = make_popup_menu(icon_.menu, [this](const MenuItem& item) {
            if (handlers_.menu_click) handlers_.menu_click(item.id);
        });
        g_object_ref_sink(fallback_menu_);
        gtk_widget_show_all(fallback_menu_);
        g_signal_connect(fallback_, "button-press-event", G_CALLBACK(on_button), this);
        g_signal_connect(fallback_, "button-release-event", G_CALLBACK(on_button), this);
    }
    gtk_status_icon_set_visible(fallback_, TRUE);
}

gboolean GtkTray::on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<GtkTray*>(data);
    // Double and triple presses come on top of the plain ones; they are
    // not clicks of their own.
    if (event->type != GDK_BUTTON_PRESS && event->type != GDK_BUTTON_RELEASE) return TRUE;
    MouseButton button;
    switch (event->button) {
        case GDK_BUTTON_PRIMARY: button = MouseButton::Left; break;
        case GDK_BUTTON_MIDDLE: button = MouseButton::Middle; break;
        case GDK_BUTTON_SECONDARY: button = MouseButton::Right; break;
        default: return TRUE;
    }
    bool pressed = event->type == GDK_BUTTON_PRESS;
    if (self->handlers_.icon_event) {
        IconEvent click;
        click.kind = IconEventKind::Click;
        click.icon_id = self->icon_.id;
        click.x = static_cast<int>(event->x_root);
        click.y = static_cast<int>(event->y_root);
        click.button = button;
        click.phase = pressed ? ButtonPhase::Pressed : ButtonPhase::Released;
        self->handlers_.icon_event(click);
    }
    // The menu opens on a left or right press, after the click is reported.
    if (pressed && button != MouseButton::Middle && self->fallback_menu_)
        gtk_menu_popup_at_pointer(GTK_MENU(self->fallback_menu_), reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

}  // namespace platform::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
