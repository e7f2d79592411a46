/*
 * Declares the GTK implementation of Window: it owns a GtkWindow and the GtkShellWebView inside
 * it, caches the minimised, fullscreen and geometry state reported by window signals, and fans
 * window events out to listeners and the app. Its menu-bar commands are public alongside the
 * Window overrides.
 */
#pragma once
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/context.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/window.h"

namespace platform::gtk {

class GtkApp;

class GtkShellWindow final : public Window {
public:
    GtkShellWindow(GtkApp& app, const WindowConfig& config);
    ~GtkShellWindow() override;

    std::string label() const override { return label_; }
    void show() override;
    void hide() override;
    void minimize() override;
    void set_focus() override;
    bool is_visible() const override;
    // The cached value from the last window-state event, not a query of the window manager.
    bool is_minimized() const override { return minimized_; }
    void on_event(WindowEventListener listener) override;
    WebView& webview() override { return *webview_; }
    WindowState state() const override;
    void toggle_maximize() override;
    PhysicalRect webview_bounds() const override;
    void toggle_devtools() override;

    GtkWindow* widget() const { return window_; }
    // True once GTK's destroy signal has run; window_ stays a valid object until the destructor's
    // unref.
    bool destroyed() const { return destroyed_; }

    // What the menu bar's window commands do.
    // The same close request as the window's close button.
    void request_close();
    void toggle_fullscreen();
    void toggle_maximized();
    // A WebKit editing command ("Copy", "Undo", ...) on the focused field.
    void edit(const char* command);

private:
    // Runs now on the main thread, queued from any other.
    void on_main(std::function<void()> fn);
    // Sends one event to every listener in order, then to the app.
    void deliver(const WindowEvent& event);

    void add_menu_bar(GtkBox* box);
    // Deiconifies, raises and focuses the window.
    void present();

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
    static void on_scale(GObject*, GParamSpec*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);

    GtkApp& app_;
    std::string label_;
    GtkWindow* window_;
    // Holds its own reference to the WebKitWebView, so the view stays valid past
    // gtk_widget_destroy until this member is destroyed after the destructor body.
    std::unique_ptr<GtkShellWebView> webview_;
    std::vector<WindowEventListener> listeners_;
    // minimized_ and fullscreen_ change only in on_state; destroyed_ only in on_destroy.
    bool minimized_ = false;
    bool fullscreen_ = false;
    bool destroyed_ = false;
    bool maximizable_ = true, minimizable_ = true, always_on_top_ = false;
    // The last geometry seen in configure events, starting at zero, used to deliver Moved and
    // Resized only on change.
    int last_x_ = 0, last_y_ = 0, last_width_ = 0, last_height_ = 0;
};

}  // namespace platform::gtk
