#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/webview.h"

namespace platform {

enum class WindowEventKind {
    CloseRequested,
    Destroyed,
    Resized,
    Moved,
    Focused,
    Blurred,
    ScaleFactorChanged,
    ThemeChanged,
};

// One event of one window. A close request carries a cancel signal that any
// listener may send; the platform reads it after every listener has run.
class WindowEvent {
public:
    explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}
    WindowEventKind kind() const { return kind_; }
    void prevent_close() const {
        if (kind_ == WindowEventKind::CloseRequested) close_prevented_ = true;
    }
    bool close_prevented() const { return close_prevented_; }

private:
    WindowEventKind kind_;
    mutable bool close_prevented_ = false;
};

using WindowEventListener = std::function<void(const WindowEvent&)>;

// Geometry in physical pixels (logical pixels times the scale factor),
// positions in the desktop's coordinates.
struct PhysicalPosition {
    int x = 0, y = 0;
};
struct PhysicalSize {
    int width = 0, height = 0;
};
struct PhysicalRect {
    PhysicalPosition position;
    PhysicalSize size;
};

enum class Theme { Light, Dark };

// What the window module answers about a window, read at one moment.
struct WindowState {
    std::string title;
    PhysicalPosition inner_position, outer_position;  // client area, frame
    PhysicalSize inner_size, outer_size;
    double scale_factor = 1;
    Theme theme = Theme::Light;
    bool focused = false, maximized = false, fullscreen = false, always_on_top = false;
    bool decorated = true, resizable = true, maximizable = true, minimizable = true, closable = true;
    bool enabled = true;
};

struct Monitor {
    std::string name;  // empty when the display does not tell
    PhysicalRect bounds;
    PhysicalRect work_area;  // without panels and docks
    double scale_factor = 1;
    bool primary = false;
};

// Window requests made on the main thread take effect at once; made from any
// other thread they are queued to the main thread. Failures are silent: the
// shell's routines never report them.
class Window {
public:
    virtual ~Window() = default;
    virtual std::string label() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void minimize() = 0;
    // Brings the window to the front and activates the application, only when
    // it is visible and not minimised at that moment.
    virtual void set_focus() = 0;
    virtual bool is_visible() const = 0;
    virtual bool is_minimized() const = 0;
    // Registration travels through the event queue: the listener hears events
    // from the next turn of the loop on.
    virtual void on_event(WindowEventListener listener) = 0;
    virtual WebView& webview() = 0;

    // Main thread.
    virtual WindowState state() const = 0;
    // Maximises, or restores a maximised window; nothing when the window
    // cannot be resized or maximised.
    virtual void toggle_maximize() = 0;
    // The hosted web view's place inside the window's client area.
    virtual PhysicalRect webview_bounds() const = 0;
    // Opens the web view's inspector, or closes it when open.
    virtual void toggle_devtools() = 0;
};

}  // namespace platform
