/*
 * Builds the default Linux menu bar as plain Menu data: an application submenu named after the
 * app, then File, Edit, View, Window and Help. Each item is tied to a StandardAction, and most
 * carry an accelerator built on the Primary modifier. The app name is escaped once and reused in
 * four places.
 */
#include "platform/default_menu.h"

#include <string>

namespace platform {

namespace {

// A name goes into a label literally, so its "&" must not become a marker.
std::string literal(std::string_view text) {
    // Doubling each ampersand turns "R&D" into "R&&D", so the name cannot mark a mnemonic the way
    // "Cu&t" does below.
    std::string out;
    for (char c : text) {
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}

// Primary is always set, and `more` adds further bits; for example, primary("z",
// Accelerator::Shift) gives Redo Primary plus Shift.
Accelerator primary(std::string key, unsigned more = 0) {
    return Accelerator{std::move(key), Accelerator::Primary | more};
}

}  // namespace

Menu default_menu_bar(std::string_view app_name) {
    // The escaped name serves as the submenu title and inside the About, Hide and Quit labels.
    const std::string name = literal(app_name);
    platform::Menu bar;

    // Ctrl+H belongs to the page on Linux, so Hide has no key here.
    bar.items.push_back(MenuItem::submenu(name, {
        MenuItem::standard("About " + name, StandardAction::About),
        MenuItem::separator(),
        MenuItem::standard("Hide " + name, StandardAction::Hide),
        MenuItem::separator(),
        MenuItem::standard("Quit " + name, StandardAction::Quit, primary("q")),
    }));
    // Close Window appears here and again under Window, with the same Primary+w key.
    bar.items.push_back(MenuItem::submenu("File", {
        MenuItem::standard("C&lose Window", StandardAction::CloseWindow, primary("w")),
    }));
    bar.items.push_back(MenuItem::submenu("Edit", {
        MenuItem::standard("Undo", StandardAction::Undo, primary("z")),
        MenuItem::standard("Redo", StandardAction::Redo, primary("z", Accelerator::Shift)),
        MenuItem::separator(),
        MenuItem::standard("Cu&t", StandardAction::Cut, primary("x")),
        MenuItem::standard("&Copy", StandardAction::Copy, primary("c")),
        MenuItem::standard("&Paste", StandardAction::Paste, primary("v")),
        MenuItem::standard("Select &All", StandardAction::SelectAll, primary("a")),
    }));
    // F11 takes no modifier, so it is built directly rather than through primary().
    bar.items.push_back(MenuItem::submenu("View", {
        MenuItem::standard("Toggle Full Screen", StandardAction::ToggleFullScreen, Accelerator{"F11", 0}),
    }));
    // Only Window and Help carry a SubmenuRole, and Help is given no items.
    bar.items.push_back(MenuItem::submenu("Window", {
        MenuItem::standard("&Minimize", StandardAction::Minimize, primary("m")),
        MenuItem::standard("Zoom", StandardAction::Zoom),
        MenuItem::separator(),
        MenuItem::standard("C&lose Window", StandardAction::CloseWindow, primary("w")),
    }, SubmenuRole::Window));
    bar.items.push_back(MenuItem::submenu("Help", {}, SubmenuRole::Help));
    return bar;
}

}  // namespace platform
