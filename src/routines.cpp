#include "src/routines.h"

#include <source_location>
#include <string>

#include "platform/fatal.h"
#include "shell/configuration.h"

namespace seat {

namespace {

[[noreturn]] void fatal_here(const char* what, std::source_location where = std::source_location::current()) {
    platform::fatal(std::string(where.file_name()) + ":" + std::to_string(where.line()) + ": " + what);
}

}  // namespace

void window_event_routine(platform::App&, platform::Window& window, const platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::CloseRequested && window.label() == shell::kMainWindowLabel)
        window.hide();
}

void close_guard(const platform::WindowEvent& event) {
    if (event.kind() == platform::WindowEventKind::CloseRequested) event.prevent_close();
}

void show_main_window(platform::App& app) {
    platform::Window* window = app.window(shell::kMainWindowLabel);
    if (!window) return;
    window->show();
    window->set_focus();
}

platform::Outcome setup(platform::App& app) {
    platform::Window* window = app.window(shell::kMainWindowLabel);
    if (!window) fatal_here("main window");
    window->on_event(close_guard);
    return platform::Ok{};
}

}  // namespace seat
