/*
 * Turns Menu data into GTK menu widgets. fill walks the items recursively, building separators,
 * submenus that share the accel group, and action items. An action item's activate signal calls a
 * shared handler with a copy of the item. make_menu_bar and make_popup_menu each wrap their
 * handler in one shared_ptr for the whole tree. The popup passes no group, so its keys are never
 * bound. gdk_accelerator maps key names and modifier bits to GDK values.
 */
#include "platform/gtk/gtk_menu.h"

#include <memory>

namespace platform::gtk {

namespace {

// There is one Binding per action item, owned by its signal connection and deleted by that
// connection's destroy notify.
struct Binding {
    MenuItem item;
    std::shared_ptr<MenuHandler> handler;
};

void fill(GtkMenuShell* shell, const std::vector<MenuItem>& items, GtkAccelGroup* accel,
          const std::shared_ptr<MenuHandler>& handler) {
    for (const MenuItem& item : items) {
        GtkWidget* widget = nullptr;
        switch (item.kind) {
            case MenuItemKind::Separator:
                widget = gtk_separator_menu_item_new();
                break;
            case MenuItemKind::Submenu: {
                widget = gtk_menu_item_new_with_mnemonic(underscore_mnemonic(item.label).c_str());
                GtkWidget* submenu = gtk_menu_new();
                // Submenus share the bar's group, so keys of items nested at any depth still fire.
                if (accel) gtk_menu_set_accel_group(GTK_MENU(submenu), accel);
                fill(GTK_MENU_SHELL(submenu), item.items, accel, handler);
                gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
                break;
            }
            case MenuItemKind::Action: {
                widget = gtk_menu_item_new_with_mnemonic(underscore_mnemonic(item.label).c_str());
                gtk_widget_set_sensitive(widget, item.enabled);
                guint key = 0;
                GdkModifierType mods{};
                // A key name GDK does not know leaves the item without a shortcut but still
                // clickable.
                if (accel && gdk_accelerator(item.accelerator, &key, &mods))
                    gtk_widget_add_accelerator(widget, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
                auto* binding = new Binding{item, handler};
                // The copy is trimmed so the handler receives the item without its sub-items.
                binding->item.items.clear();
                g_signal_connect_data(
                    widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                        auto* b = static_cast<Binding*>(data);
                        // Keep the handler alive even if the menu goes away while it runs.
                        std::shared_ptr<MenuHandler> keep = b->handler;
                        // The item is copied onto the stack so the handler has a stable value even
                        // if the binding is freed mid-call.
                        MenuItem item = b->item;
                        (*keep)(item);
                    }),
                    binding, [](gpointer data, GClosure*) { delete static_cast<Binding*>(data); },
                    GConnectFlags{});
                break;
            }
        }
        gtk_menu_shell_append(shell, widget);
    }
}

}  // namespace

bool gdk_accelerator(const Accelerator& accel, guint* key, GdkModifierType* mods) {
    if (accel.empty()) return false;
    guint keyval = gdk_keyval_from_name(accel.key.c_str());
    // Unknown names come back as VoidSymbol, and 0 is rejected as well.
    if (keyval == GDK_KEY_VoidSymbol || keyval == 0) return false;
    unsigned m = 0;
    // On Linux the command modifier is Control.
    if (accel.modifiers & (Accelerator::Primary | Accelerator::Control)) m |= GDK_CONTROL_MASK;
    if (accel.modifiers & Accelerator::Shift) m |= GDK_SHIFT_MASK;
    if (accel.modifiers & Accelerator::Alt) m |= GDK_MOD1_MASK;
    *key = gdk_keyval_to_lower(keyval);
    *mods = static_cast<GdkModifierType>(m);
    return true;
}

GtkWidget* make_menu_bar(const Menu& menu, GtkAccelGroup* accel, MenuHandler handler) {
    GtkWidget* bar = gtk_menu_bar_new();
    fill(GTK_MENU_SHELL(bar), menu.items, accel, std::make_shared<MenuHandler>(std::move(handler)));
    return bar;
}

GtkWidget* make_popup_menu(const Menu& menu, MenuHandler handler) {
    GtkWidget* popup = gtk_menu_new();
    fill(GTK_MENU_SHELL(popup), menu.items, nullptr, std::make_shared<MenuHandler>(std::move(handler)));
    return popup;
}

}  // namespace platform::gtk
