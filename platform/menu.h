#pragma once
// Menus as data. The shell and the window shell describe menus with these
// types; each backend translates them into its toolkit's menus.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a standard item does. The backend maps each onto its toolkit; Custom
// items only report their identifier to the menu-event routine.
enum class StandardAction {
    Custom,
    About,
    Hide,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Zoom,
};

// A key equivalent. Primary is the desktop's command modifier: Command on
// macOS, Control on Linux.
struct Accelerator {
    enum Modifier : unsigned { Primary = 1u << 0, Shift = 1u << 1, Alt = 1u << 2, Control = 1u << 3 };
    std::string key;  // a key name as the toolkits spell it: "w", "F11"; empty: none
    unsigned modifiers = 0;
    bool empty() const { return key.empty(); }
    bool operator==(const Accelerator&) const = default;
};

enum class MenuItemKind { Action, Separator, Submenu };

// The window and help submenus get special treatment from some desktops.
enum class SubmenuRole { Plain, Window, Help };

struct MenuItem {
    MenuItemKind kind = MenuItemKind::Action;
    std::string id;
    // "&" marks the next character as the mnemonic; "&&" is a literal "&".
    std::string label;
    bool enabled = true;
    Accelerator accelerator;
    StandardAction action = StandardAction::Custom;
    SubmenuRole role = SubmenuRole::Plain;
    std::vector<MenuItem> items;  // a submenu's items

    // An item with an identifier of the caller's choosing.
    static MenuItem with_id(std::string id, std::string label, bool enabled = true, Accelerator accelerator = {});
    // A standard item; its identifier is generated (next_menu_id).
    static MenuItem standard(std::string label, StandardAction action, Accelerator accelerator = {});
    static MenuItem separator();
    static MenuItem submenu(std::string label, std::vector<MenuItem> items, SubmenuRole role = SubmenuRole::Plain);
};

struct Menu {
    std::vector<MenuItem> items;
};

// Identifiers for items that were given none: decimal numbers from a
// per-process counter, so they can never collide with a word such as "show".
std::string next_menu_id();

// The label as the user reads it: markers dropped, "&&" shown as "&".
std::string display_label(std::string_view label);
// The label in the underscore form that GTK and dbusmenu read: "&" becomes
// "_", "&&" becomes "&", and a literal "_" is doubled.
std::string underscore_mnemonic(std::string_view label);

}  // namespace platform
