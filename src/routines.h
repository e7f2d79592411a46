#pragma once
// The shell's routines handed to the window shell. They run on the main
// thread, keep no state and take no lock.
#include <string_view>

#include "platform/app.h"
#include "platform/result.h"
#include "platform/tray.h"

namespace seat {

// Identifiers of the tray menu's items.
inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kQuitItem = "quit";

// Hides the main window when it is asked to close, or minimises it while no
// status-bar icon is shown to bring it back; ignores everything else.
void window_event_routine(platform::App& app, platform::Window& window, const platform::WindowEvent& event);
// Keeps the main window from closing.
void close_guard(const platform::WindowEvent& event);
// Show, then set focus; nothing when there is no main window.
void show_main_window(platform::App& app);
// Every click on the status-bar icon brings the main window back.
void icon_event_routine(platform::App& app, const platform::IconEvent& event);
// Item clicks of every menu: "show" and "quit" act, anything else is ignored.
void menu_event_routine(platform::App& app, std::string_view id);
// Runs once when the main window exists: the tray menu and the status-bar
// icon, then the close guard.
platform::Outcome setup(platform::App& app);

}  // namespace seat
