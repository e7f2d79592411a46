/*
 * Checks the menu model in three ways. First, how stored labels with '&' mnemonic markers are
 * shown and converted to the underscore form GTK reads. Second, the exact layout of the default
 * menu bar built from an application name. Third, that the bar's item ids are unique decimal
 * strings which the shell's menu event routine ignores. walk flattens nested items depth first so
 * the id checks cover submenus too, and expect_items compares one submenu against a list in which
 * a null label stands for a separator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "fakes.h"
#include "platform/menu.h"
#include "platform/default_menu.h"
#include "src/routines.h"

namespace {

using platform::Accelerator;
using platform::MenuItem;
using platform::MenuItemKind;
using platform::StandardAction;

TEST(MenuLabel, MnemonicMarkersAsShownAndAsGtkReadsThem) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* underscore;
    };
    // A single '&' marks the next character and is dropped when shown, while '&&' is a literal
    // '&'. In the GTK form the marker becomes '_', existing underscores are doubled, and a
    // trailing marker disappears: '&&&x' shows as '&x' and becomes '&_x'.
    const Case cases[] = {
        {"C&lose Window", "Close Window", "C_lose Window"},
        {"Cu&t", "Cut", "Cu_t"},
        {"&Copy", "Copy", "_Copy"},
        {"Select &All", "Select All", "Select _All"},
        {"Salt && Pepper", "Salt & Pepper", "Salt & Pepper"},
        {"&&&x", "&x", "&_x"},
        {"trailing&", "trailing", "trailing"},
        {"snake_case", "snake_case", "snake__case"},
        {"&退出", "退出", "_退出"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::display_label(c.stored), c.shown) << c.stored;
        EXPECT_EQ(platform::underscore_mnemonic(c.stored), c.underscore) << c.stored;
    }
}

// Every item of a menu, submenus included, depth first.
void walk(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const auto& item : items) {
        out.push_back(&item);
        walk(item.items, out);
    }
}

struct Expected {
    const char* label;
    StandardAction action;
    Accelerator accelerator;
};

void expect_items(const MenuItem& submenu, const std::vector<Expected>& expected) {
    SCOPED_TRACE(submenu.label);
    ASSERT_EQ(submenu.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const MenuItem& item = submenu.items[i];
        // The other fields of an expected separator are not checked.
        if (expected[i].label == nullptr) {
            EXPECT_EQ(item.kind, MenuItemKind::Separator) << "item " << i;
            continue;
        }
        EXPECT_EQ(item.kind, MenuItemKind::Action) << expected[i].label;
        EXPECT_EQ(item.label, expected[i].label);
        EXPECT_EQ(item.action, expected[i].action) << expected[i].label;
        EXPECT_EQ(item.accelerator, expected[i].accelerator) << expected[i].label;
        // Every action item of the default bar must be enabled.
        EXPECT_TRUE(item.enabled) << expected[i].label;
    }
}

TEST(DefaultMenuBar, SixSubmenusWithTheLinuxKeys) {
    const platform::Menu bar = platform::default_menu_bar("Halvex坐席工作台");
    std::vector<std::string> titles;
    for (const auto& sub : bar.items) {
        EXPECT_EQ(sub.kind, MenuItemKind::Submenu);
        titles.push_back(sub.label);
    }
    ASSERT_EQ(titles, (std::vector<std::string>{"Halvex坐席工作台", "File", "Edit", "View", "Window", "Help"}));

    // Modifier masks combine with '|', as in Redo, which is Undo's key plus Shift.
    const unsigned P = Accelerator::Primary, S = Accelerator::Shift;
    expect_items(bar.items[0], {{"About Halvex坐席工作台", StandardAction::About, {}},
                                {nullptr, {}, {}},
                                {"Hide Halvex坐席工作台", StandardAction::Hide, {}},
                                {nullptr, {}, {}},
                                {"Quit Halvex坐席工作台", StandardAction::Quit, {"q", P}}});
    expect_items(bar.items[1], {{"C&lose Window", StandardAction::CloseWindow, {"w", P}}});
    expect_items(bar.items[2], {{"Undo", StandardAction::Undo, {"z", P}},
                                {"Redo", StandardAction::Redo, {"z", P | S}},
                                {nullptr, {}, {}},
                                {"Cu&t", StandardAction::Cut, {"x", P}},
                                {"&Copy", StandardAction::Copy, {"c", P}},
                                {"&Paste", StandardAction::Paste, {"v", P}},
                                {"Select &All", StandardAction::SelectAll, {"a", P}}});
    // Full screen uses F11 with no modifier.
    expect_items(bar.items[3], {{"Toggle Full Screen", StandardAction::ToggleFullScreen, {"F11", 0}}});
    expect_items(bar.items[4], {{"&Minimize", StandardAction::Minimize, {"m", P}},
                                {"Zoom", StandardAction::Zoom, {}},
                                {nullptr, {}, {}},
                                {"C&lose Window", StandardAction::CloseWindow, {"w", P}}});
    // The Help submenu is empty but still carries its role.
    expect_items(bar.items[5], {});
    EXPECT_EQ(bar.items[4].role, platform::SubmenuRole::Window);
    EXPECT_EQ(bar.items[5].role, platform::SubmenuRole::Help);
}

TEST(DefaultMenuBar, AnAmpersandInTheNameIsShownLiterally) {
    // The name is escaped before it goes into labels, so its '&' comes out of display_label as a
    // literal instead of a mnemonic.
    const platform::Menu bar = platform::default_menu_bar("R&D");
    EXPECT_EQ(platform::display_label(bar.items[0].label), "R&D");
    EXPECT_EQ(platform::display_label(bar.items[0].items[0].label), "About R&D");
    EXPECT_EQ(platform::display_label(bar.items[0].items.back().label), "Quit R&D");
}

TEST(DefaultMenuBar, ItsClicksNeverReachTheTrayMenusBehaviour) {
    const platform::Menu bar = platform::default_menu_bar("Halvex坐席工作台");
    std::vector<const MenuItem*> all;
    walk(bar.items, all);
    std::set<std::string> ids;
    fakes::App app;
    auto& main = app.add("main");
    // The window is hidden, so any show, focus or hide set off by a menu click would be recorded
    // in calls.
    main.visible = false;
    for (const MenuItem* item : all) {
        EXPECT_FALSE(item->id.empty());
        EXPECT_TRUE(std::all_of(item->id.begin(), item->id.end(), [](char c) { return c >= '0' && c <= '9'; }))
            << item->id;
        EXPECT_TRUE(ids.insert(item->id).second) << "duplicate id " << item->id;
        // Every id is fed to the menu routine, and none may touch the window or request an exit.
        seat::menu_event_routine(app, item->id);
    }
    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(app.exit_codes.empty());

    // A second bar draws fresh numbers from the same counter.
    const platform::Menu again = platform::default_menu_bar("Halvex坐席工作台");
    std::vector<const MenuItem*> more;
    walk(again.items, more);
    // Ids of the second bar must not repeat any of the first.
    for (const MenuItem* item : more) EXPECT_FALSE(ids.count(item->id)) << item->id;
}

}  // namespace
