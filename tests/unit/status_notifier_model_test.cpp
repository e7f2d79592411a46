// The pure halves of the status-bar icon: the menu as dbusmenu sends it and
// the icon as StatusNotifierItem hosts read it. No bus involved.
#include <gtest/gtest.h>

#include <string>

#include "platform/gtk/dbus_menu_model.h"
#include "platform/gtk/icon_pixmap.h"

namespace {

using platform::gtk::DBusMenuModel;

// Prints and frees a floating or owned variant.
std::string print(GVariant* value) {
    // A null result means the model rejected the request; returning "(null)" lets tests compare
    // that case like any other string.
    if (!value) return "(null)";
    // Sinking takes ownership of a floating result, so the single unref below frees it whether it
    // came floating or already owned.
    g_variant_ref_sink(value);
    gchar* text = g_variant_print(value, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(value);
    return out;
}

// The model numbers these two items 1 and 2 in order, leaving 0 for the root.
platform::Menu tray_menu() {
    platform::Menu menu;
    menu.items.push_back(platform::MenuItem::with_id("show", "显示工作台"));
    menu.items.push_back(platform::MenuItem::with_id("quit", "退出"));
    return menu;
}

TEST(DBusMenuModel, TrayMenuLayout) {
    DBusMenuModel model(tray_menu());
    EXPECT_EQ(print(model.layout(0, -1, {})),
              "(0, {'children-display': <'submenu'>}, ["
              "<(1, {'label': <'显示工作台'>, 'enabled': <true>, 'visible': <true>}, @av [])>, "
              "<(2, {'label': <'退出'>, 'enabled': <true>, 'visible': <true>}, @av [])>])");
    // Depth 0 leaves the children out; named properties filter.
    EXPECT_EQ(print(model.layout(0, 0, {})), "(0, {'children-display': <'submenu'>}, [])");
    // Asking only for "label" drops enabled and visible, and id 2 is a leaf, so its children stay
    // empty.
    EXPECT_EQ(print(model.layout(2, -1, {"label"})), "(2, {'label': <'退出'>}, [])");
    // Id 3 lies past the two items.
    EXPECT_EQ(print(model.layout(3, -1, {})), "(null)");
    EXPECT_EQ(print(model.layout(-1, -1, {})), "(null)");

    ASSERT_NE(model.item(1), nullptr);
    EXPECT_EQ(model.item(1)->id, "show");
    EXPECT_EQ(model.item(2)->id, "quit");
    EXPECT_EQ(model.item(0), nullptr) << "the root is no item";
    EXPECT_EQ(model.item(3), nullptr);
}

TEST(DBusMenuModel, SubmenusSeparatorsMnemonicsKeysAndDisabledItems) {
    using platform::Accelerator;
    platform::Menu menu;
    // The submenu takes id 1 and its three children ids 2 to 4.
    menu.items.push_back(platform::MenuItem::submenu(
        "&Edit", {platform::MenuItem::with_id("redo", "Redo", true, {"z", Accelerator::Primary | Accelerator::Shift}),
                  platform::MenuItem::separator(),
                  platform::MenuItem::with_id("cut", "Cu&t && go_on", false)}));
    menu.items.push_back(platform::MenuItem::with_id("last", "Last"));
    DBusMenuModel model(menu);

    // Numbers follow the tree depth first, so "last" comes after the submenu's items.
    EXPECT_EQ(model.item(5)->id, "last");
    // The mnemonic marker '&' is sent as '_'.
    EXPECT_EQ(print(model.properties(1, {})),
              "{'label': <'_Edit'>, 'enabled': <true>, 'visible': <true>, 'children-display': <'submenu'>}");
    // Accelerator::Primary is sent as 'Control' and Shift as 'Shift', with the key last.
    EXPECT_EQ(print(model.properties(2, {"label", "shortcut"})),
              "{'label': <'Redo'>, 'shortcut': <[['Control', 'Shift', 'z']]>}");
    EXPECT_EQ(print(model.properties(3, {})), "{'type': <'separator'>}");
    // "&t" becomes the mnemonic "_t", "&&" a literal '&', and a literal '_' is doubled so hosts do
    // not read it as a mnemonic.
    EXPECT_EQ(print(model.properties(4, {"label", "enabled"})),
              "{'label': <'Cu_t & go__on'>, 'enabled': <false>}");
    // Depth 1 lists the submenu's children; filtering on "type" leaves empty dicts for ordinary
    // items, since only the separator carries a type.
    EXPECT_EQ(print(model.layout(1, 1, {"type"})),
              "(1, {}, [<(2, @a{sv} {}, @av [])>, <(3, {'type': <'separator'>}, @av [])>, "
              "<(4, @a{sv} {}, @av [])>])");
    // Id 6 is past the five numbered items.
    EXPECT_EQ(print(model.properties(6, {})), "(null)");
}

TEST(IconPixmap, RgbaBecomesArgbInNetworkOrder) {
    // Two RGBA pixels, width 2 and height 1.
    platform::IconImage image{{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, 2, 1};
    // Each pixel's alpha byte moves to the front, so 11 22 33 44 becomes 44 11 22 33.
    EXPECT_EQ(platform::gtk::argb32_from_rgba(image),
              (std::vector<std::uint8_t>{0x44, 0x11, 0x22, 0x33, 0x88, 0x55, 0x66, 0x77}));
    // The pixmap list holds one (width, height, bytes) entry.
    EXPECT_EQ(print(platform::gtk::icon_pixmaps(image)),
              "[(2, 1, [0x44, 0x11, 0x22, 0x33, 0x88, 0x55, 0x66, 0x77])]");

    // Sizes that do not match the bytes give no image rather than a wrong one.
    for (const platform::IconImage& bad : {platform::IconImage{{1, 2, 3, 4}, 2, 1}, platform::IconImage{{}, 0, 0},
                                           platform::IconImage{{1, 2, 3, 4}, -1, -1}}) {
        // A 2×1 image needs 8 bytes, not 4.
        EXPECT_TRUE(platform::gtk::argb32_from_rgba(bad).empty());
        EXPECT_EQ(print(platform::gtk::icon_pixmaps(bad)), "[]");
    }
}

}  // namespace
