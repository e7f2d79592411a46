#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"
#include "platform/result.h"
#include "platform/tray.h"
#include "platform/window.h"

namespace platform {

// The running application: owns the context, the modules and the windows for
// the whole run.
class App {
public:
    virtual ~App() = default;
    virtual const Context& context() const = 0;
    // Queues fn to the main thread's event loop; safe from any thread.
    virtual void run_on_main(std::function<void()> fn) = 0;
    // Runs fn on the task pool, off the main thread.
    virtual void spawn(std::function<void()> fn) = 0;
    // Ends the event loop; the process then exits with code. Any thread.
    virtual void request_exit(int code) = 0;
    // Exact label match; nullptr when there is no such window. Main thread.
    virtual Window* window(std::string_view label) = 0;
    // Labels of every window, in creation order. Main thread.
    virtual std::vector<std::string> window_labels() const = 0;
    // The desktop's monitors and the pointer, in physical pixels; the
    // pointer is unknown when no pointing device is attached. Main thread.
    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<PhysicalPosition> cursor_position() const = 0;
    // Registers a status-bar icon for the rest of the run; its menu-event
    // routine hears item clicks of every menu of the application. Main thread.
    virtual Outcome add_tray_icon(TrayIcon icon) = 0;
    // Whether a desktop host shows one of the application's status-bar icons
    // right now. Main thread.
    virtual bool tray_shown() const = 0;
    const Icon& default_window_icon() const { return context().default_window_icon; }
};

}  // namespace platform
