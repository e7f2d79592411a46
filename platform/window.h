#pragma once
#include <functional>
#include <memory>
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
};

}  // namespace platform
