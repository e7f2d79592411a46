#pragma once
// The shell's routines handed to the window shell. They run on the main
// thread, keep no state and take no lock.
#include "platform/app.h"
#include "platform/result.h"

namespace seat {

// Hides the main window when it is asked to close; ignores everything else.
void window_event_routine(platform::App& app, platform::Window& window, const platform::WindowEvent& event);
// Keeps the main window from closing.
void close_guard(const platform::WindowEvent& event);
// Show, then set focus; nothing when there is no main window.
void show_main_window(platform::App& app);
// Runs once when the main window exists.
platform::Outcome setup(platform::App& app);

}  // namespace seat
