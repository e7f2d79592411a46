/*
 * Seat routines. setup installs a tray icon with show and quit items and attaches close_guard to
 * the main window. close_guard cancels every close request of that window. window_event_routine
 * instead hides the main window on a close request, or minimises it when no tray icon is shown.
 * Icon clicks and the show item bring the main window back, and the quit item asks the app to exit
 * with code 0.
 */
#include "src/routines.h"

#include <source_location>
#include <string>

#include "platform/fatal.h"
#include "shell/configuration.h"

namespace seat {

namespace {

// The default argument is evaluated at the call site, so the message names the caller's file and
// line.
[[noreturn]] void fatal_here(const char* what, std::source_location where = std::source_location::current()) {
    platform::fatal(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " + what);
}

}  // namespace

void window_event_routine(platform::App& app, platform::Window& window, const platform::WindowEvent& event) {
    // Only close requests of the main window are handled; every other event is ignored.
    if (event.kind() != platform::WindowEventKind::CloseRequested || window.label() != shell::kMainWindowLabel)
        return;
    // A hidden window with no icon to bring it back would strand the user.
    if (app.tray_shown())
        window.hide();
    else
        window.minimize();
}

void close_guard(const platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::CloseRequested) event.prevent_close();
}

void show_main_window(platform::App& app) {
    platform::Window* window = app.window(shell::kMainWindowLabel);
    if (!window) return;
    window->show();
    // set_focus acts only on a visible, non-minimised window, so show must come first.
    window->set_focus();
}

void icon_event_routine(platform::App& app, const platform::IconEvent& event) {
    // Only single clicks count, of any button; double clicks and pointer movement are ignored.
    if (event.kind == platform::IconEventKind::Click) show_main_window(app);
}

void menu_event_routine(platform::App& app, std::string_view id) {
    if (id == kShowItem)
        show_main_window(app);
    else if (id == kQuitItem)
        app.request_exit(0);
}

platform::Outcome setup(platform::App& app) {
    platform::Menu menu;
    menu.items.push_back(platform::MenuItem::with_id(std::string(kShowItem), "显示工作台"));
    menu.items.push_back(platform::MenuItem::with_id(std::string(kQuitItem), "退出"));

    const platform::Icon& icon = app.default_window_icon();
    // The copy below reads width × height × 4 bytes, so the pixels and both sizes are checked
    // first.
    if (!icon.rgba || icon.width <= 0 || icon.height <= 0) fatal_here("default window icon");
    platform::TrayIcon tray;
    // Widened to size_t before multiplying; a 32 × 32 icon copies 4096 bytes.
    tray.image.rgba.assign(icon.rgba, icon.rgba + static_cast<std::size_t>(icon.width) * icon.height * 4);
    tray.image.width = icon.width;
    tray.image.height = icon.height;
    tray.tooltip = std::string(shell::kDisplayTitle);
    tray.menu = std::move(menu);
    tray.on_icon_event = icon_event_routine;
    tray.on_menu_event = menu_event_routine;
    // A tray failure returns its error before the main window is looked up.
    if (auto added = app.add_tray_icon(std::move(tray)); !added) return added.error();

    platform::Window* window = app.window(shell::kMainWindowLabel);
    if (!window) fatal_here("main window");
    // The guard hears events only from the next turn of the loop on.
    window->on_event(close_guard);
    return platform::Ok{};
}

}  // namespace seat
