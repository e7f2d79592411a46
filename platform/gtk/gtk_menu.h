#pragma once
// Translates Menu data into GTK menus. Labels keep their mnemonics in GTK's
// "_" form; accelerators go into the given group.
#include <gtk/gtk.h>

#include <functional>

#include "platform/menu.h"

namespace platform::gtk {

// Called with the activated item (its sub-items left out).
using MenuHandler = std::function<void(const MenuItem&)>;

// A menu bar; accel may be null when the items' keys should not be bound.
GtkWidget* make_menu_bar(const Menu& menu, GtkAccelGroup* accel, MenuHandler handler);
// A pop-up menu, as the fallback status-bar icon opens.
GtkWidget* make_popup_menu(const Menu& menu, MenuHandler handler);

// GDK's key and modifiers for an accelerator; false when the key has no name GDK knows.
bool gdk_accelerator(const Accelerator& accel, guint* key, GdkModifierType* mods);

}  // namespace platform::gtk
