/*
 * Implements a top-level GTK window holding one web view under an optional menu bar. The
 * constructor applies the WindowConfig, connects window signals to static handlers that update
 * cached flags and deliver WindowEvents to the listeners and then to the app, and loads the
 * configured URL. Actions that may come from other threads go through on_main; once the destroy
 * signal sets destroyed_, most actions return early. Sizes and positions reported outward are GTK
 * logical units multiplied by the integer scale factor.
 */
#include "platform/gtk/gtk_window.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/gtk/gtk_app.h"
#include "platform/gtk/gtk_menu.h"

namespace platform::gtk {

GtkShellWindow::GtkShellWindow(GtkApp& app, const WindowConfig& config)
    : app_(app),
      label_(config.label),
      window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      webview_(std::make_unique<GtkShellWebView>(app, config.label)) {
    g_object_ref_sink(window_);
    gtk_window_set_title(window_, config.title.c_str());
    gtk_window_set_default_size(window_, config.width, config.height);

    GdkGeometry hints{};
    int mask = 0;
    // Hints are set only when some limit is given; a missing min side becomes 0 and a missing max
    // side G_MAXINT16, so max_width 800 alone gives a maximum of 800 by 32767.
    if (config.min_width || config.min_height) {
        hints.min_width = config.min_width.value_or(0);
        hints.min_height = config.min_height.value_or(0);
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
        hints.max_width = config.max_width.value_or(G_MAXINT16);
        hints.max_height = config.max_height.value_or(G_MAXINT16);
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask) gtk_window_set_geometry_hints(window_, nullptr, &hints, static_cast<GdkWindowHints>(mask));

    // These three are only stored here; state() and toggle_maximize read them, and nothing in this
    // constructor hands maximizable or minimizable to GTK.
    maximizable_ = config.maximizable;
    minimizable_ = config.minimizable;
    always_on_top_ = config.always_on_top;
    gtk_window_set_resizable(window_, config.resizable);
    gtk_window_set_deletable(window_, config.closable);
    gtk_window_set_decorated(window_, config.decorations);
    gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
    gtk_window_set_keep_above(window_, config.always_on_top);
    gtk_window_set_accept_focus(window_, config.focus);
    // Centering wins over an explicit position, and a position is applied only when both x and y
    // are set.
    if (config.center)
        gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
    else if (config.x && config.y)
        gtk_window_move(window_, *config.x, *config.y);
    if (config.maximized) gtk_window_maximize(window_);
    if (config.fullscreen) gtk_window_fullscreen(window_);

    // The menu bar sits above the page, inside the window's size.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    // Packed before the view, so the bar is on top and the view takes the remaining space.
    add_menu_bar(GTK_BOX(box));
    GtkWidget* view = GTK_WIDGET(webview_->widget());
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    gtk_widget_show(view);
    gtk_widget_show(box);

    g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
    g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(on_scale), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

    // Loading starts only after the view is in the window and every signal is connected.
    webkit_web_view_load_uri(webview_->widget(), config.url.c_str());
    if (config.visible) {
        gtk_widget_show(GTK_WIDGET(window_));
        // At launch the application comes to the front.
        if (config.focus) gtk_window_present(window_);
    }
}

GtkShellWindow::~GtkShellWindow() {
    // Disconnecting first keeps gtk_widget_destroy from calling on_destroy, which would deliver
    // Destroyed and call window_destroyed while this object is being torn down.
    g_signal_handlers_disconnect_by_data(window_, this);
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
    // Drops the reference taken by ref_sink in the constructor.
    g_object_unref(window_);
}

void GtkShellWindow::on_main(std::function<void()> fn) {
    // Runs synchronously on the main thread; elsewhere the function is queued and runs later, so
    // the lambdas below recheck destroyed_ when they run.
    if (app_.on_main_thread())
        fn();
    else
        app_.run_on_main(std::move(fn));
}

void GtkShellWindow::show() {
    on_main([this] {
        if (destroyed_) return;
        gtk_widget_show(GTK_WIDGET(window_));
        // Showing a minimised window restores it, as ordering it front does on macOS.
        if (minimized_) present();
    });
}

void GtkShellWindow::hide() {
    on_main([this] {
        if (!destroyed_) gtk_widget_hide(GTK_WIDGET(window_));
    });
}

void GtkShellWindow::minimize() {
    on_main([this] {
        if (!destroyed_) gtk_window_iconify(window_);
    });
}

void GtkShellWindow::request_close() {
    // Unlike show and hide, these and edit run on the caller's thread without on_main.
    if (!destroyed_) gtk_window_close(window_);
}

void GtkShellWindow::toggle_fullscreen() {
    if (destroyed_) return;
    // fullscreen_ reflects the last window-state event, so a second toggle before the window
    // manager answers repeats the same request.
    if (fullscreen_)
        gtk_window_unfullscreen(window_);
    else
        gtk_window_fullscreen(window_);
}

void GtkShellWindow::toggle_maximized() {
    if (destroyed_) return;
    if (gtk_window_is_maximized(window_))
        gtk_window_unmaximize(window_);
    else
        gtk_window_maximize(window_);
}

void GtkShellWindow::edit(const char* command) {
    if (!destroyed_) webkit_web_view_execute_editing_command(webview_->widget(), command);
}

void GtkShellWindow::add_menu_bar(GtkBox* box) {
    const Menu& menu = app_.menu_bar();
    // An empty menu adds neither an accelerator group nor a bar.
    if (menu.items.empty()) return;
    GtkAccelGroup* accel = gtk_accel_group_new();
    gtk_window_add_accel_group(window_, accel);
    GtkWidget* bar =
        make_menu_bar(menu, accel, [this](const MenuItem& item) { app_.menu_item_activated(*this, item); });
    // The window keeps its own reference to the group, so dropping this one leaves the window as
    // its owner.
    g_object_unref(accel);
    gtk_box_pack_start(box, bar, FALSE, FALSE, 0);
    gtk_widget_show_all(bar);
}

void GtkShellWindow::set_focus() {
    on_main([this] {
        // Hidden or minimised windows are left alone, unlike show(), which restores a minimised
        // one.
        if (destroyed_ || !is_visible() || minimized_) return;
        present();
    });
}

void GtkShellWindow::present() {
    guint32 time = gtk_get_current_event_time();
#ifdef GDK_WINDOWING_X11
    // Outside an input event (a D-Bus call, a second launch) the server's
    // own time keeps focus-stealing prevention from ignoring the request.
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
    // No event in progress gives GDK_CURRENT_TIME; only an X11 window gets the server time, other
    // backends pass the value on unchanged.
    if (time == GDK_CURRENT_TIME && gdk_window && GDK_IS_X11_WINDOW(gdk_window))
        time = gdk_x11_get_server_time(gdk_window);
#endif
    gtk_window_present_with_time(window_, time);
}

namespace {

bool dark_theme() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return false;
    gboolean prefer_dark = FALSE;
    char* name = nullptr;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
    // Dark variants of a theme are named "<theme>-dark" (Adwaita-dark, ...).
    bool dark = prefer_dark;
    if (name) {
        char* lower = g_ascii_strdown(name, -1);
        // The lowercased name is checked, so "Adwaita-Dark" matches "-dark" as well; a name ending
        // in ":dark" counts too.
        dark = dark || g_str_has_suffix(lower, "-dark") || g_str_has_suffix(lower, ":dark");
        g_free(lower);
        g_free(name);
    }
    return dark;
}

}  // namespace

WindowState GtkShellWindow::state() const {
    WindowState s;
    if (const char* title = gtk_window_get_title(window_)) s.title = title;
    int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
    s.scale_factor = scale;
    s.theme = dark_theme() ? Theme::Dark : Theme::Light;
    s.focused = gtk_window_is_active(window_);
    s.maximized = gtk_window_is_maximized(window_);
    s.fullscreen = fullscreen_;
    s.always_on_top = always_on_top_;
    s.decorated = gtk_window_get_decorated(window_);
    s.resizable = gtk_window_get_resizable(window_);
    // Reported maximizable only while the window is also resizable, the same test toggle_maximize
    // uses.
    s.maximizable = maximizable_ && s.resizable;
    s.minimizable = minimizable_;
    s.closable = gtk_window_get_deletable(window_);
    s.enabled = gtk_widget_get_sensitive(GTK_WIDGET(window_));

    int width = 0, height = 0;
    gtk_window_get_size(window_, &width, &height);
    // Logical size times scale: an 800 by 600 window at scale 2 reports 1600 by 1200. outer_size
    // starts equal and is replaced by the frame extents when a GdkWindow exists.
    s.inner_size = {width * scale, height * scale};
    s.outer_size = s.inner_size;
    // After destroy, or before the window is realised, there is no GdkWindow and both positions
    // keep their defaults.
    GdkWindow* gdk_window = destroyed_ ? nullptr : gtk_widget_get_window(GTK_WIDGET(window_));
    if (gdk_window) {
        int x = 0, y = 0;
        gdk_window_get_origin(gdk_window, &x, &y);
        s.inner_position = {x * scale, y * scale};
        // The frame the window manager draws around the client area.
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gdk_window, &frame);
        s.outer_position = {frame.x * scale, frame.y * scale};
        s.outer_size = {frame.width * scale, frame.height * scale};
    }
    return s;
}

void GtkShellWindow::toggle_maximize() {
    if (destroyed_ || !maximizable_ || !gtk_window_get_resizable(window_)) return;
    toggle_maximized();
}

PhysicalRect GtkShellWindow::webview_bounds() const {
    GtkWidget* view = GTK_WIDGET(webview_->widget());
    int scale = gtk_widget_get_scale_factor(view);
    int x = 0, y = 0;
    // Translating the view's origin gives its offset in the window, for example the menu bar's
    // height as y.
    gtk_widget_translate_coordinates(view, GTK_WIDGET(window_), 0, 0, &x, &y);
    return {{x * scale, y * scale},
            {gtk_widget_get_allocated_width(view) * scale, gtk_widget_get_allocated_height(view) * scale}};
}

void GtkShellWindow::toggle_devtools() {
    if (destroyed_) return;
    WebKitWebView* view = webview_->widget();
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // Developer extras are turned on at the first toggle and never turned off again.
    if (!webkit_settings_get_enable_developer_extras(settings))
        webkit_settings_set_enable_developer_extras(settings, TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    // A non-null inspector web view is taken to mean the inspector is open, so this closes it.
    if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
    else
        webkit_web_inspector_show(inspector);
}

bool GtkShellWindow::is_visible() const { return !destroyed_ && gtk_widget_get_visible(GTK_WIDGET(window_)); }

void GtkShellWindow::on_event(WindowEventListener listener) {
    // Added through the queue even on the main thread, so the listener misses events delivered
    // before the queued task runs.
    app_.run_on_main([this, listener = std::move(listener)]() mutable { listeners_.push_back(std::move(listener)); });
}

void GtkShellWindow::deliver(const WindowEvent& event) {
    // Listeners run in registration order and then the app, all on the same event object, which is
    // why on_delete reads close_prevented only afterwards.
    for (const auto& listener : listeners_) listener(event);
    app_.window_event(*this, event);
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    WindowEvent event(WindowEventKind::CloseRequested);
    static_cast<GtkShellWindow*>(self)->deliver(event);
    // TRUE keeps GTK from destroying the window.
    return event.close_prevented();
}

gboolean GtkShellWindow::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    // Only bits named in changed_mask update the cached flags; the others stay as they were.
    if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED)
        static_cast<GtkShellWindow*>(self)->minimized_ = event->new_window_state & GDK_WINDOW_STATE_ICONIFIED;
    if (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN)
        static_cast<GtkShellWindow*>(self)->fullscreen_ = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
}

gboolean GtkShellWindow::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Configure events also arrive without a change; Resized and Moved are delivered only when the
    // size or position differs from the last one seen, Resized first. The zero start values make
    // the first sized configure report both.
    if (event->width != self->last_width_ || event->height != self->last_height_) {
        self->last_width_ = event->width;
        self->last_height_ = event->height;
        self->deliver(WindowEvent(WindowEventKind::Resized));
    }
    if (event->x != self->last_x_ || event->y != self->last_y_) {
        self->last_x_ = event->x;
        self->last_y_ = event->y;
        self->deliver(WindowEvent(WindowEventKind::Moved));
    }
    return FALSE;
}

gboolean GtkShellWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(WindowEvent(WindowEventKind::Focused));
    return FALSE;
}

gboolean GtkShellWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(WindowEvent(WindowEventKind::Blurred));
    return FALSE;
}

void GtkShellWindow::on_scale(GObject*, GParamSpec*, gpointer self) {
    static_cast<GtkShellWindow*>(self)->deliver(WindowEvent(WindowEventKind::ScaleFactorChanged));
}

void GtkShellWindow::on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<GtkShellWindow*>(data);
    // Set before delivering, so listeners and window_destroyed already see the window as gone and
    // guarded actions become no-ops.
    self->destroyed_ = true;
    self->deliver(WindowEvent(WindowEventKind::Destroyed));
    self->app_.window_destroyed(*self);
}

}  // namespace platform::gtk
