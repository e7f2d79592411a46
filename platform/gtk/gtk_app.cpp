#include "platform/gtk/gtk_app.h"

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/fatal.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/page_bridge.h"
#include "platform/gtk/rendering.h"
#include "platform/default_menu.h"

namespace platform::gtk {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

void run_pooled(gpointer data, gpointer) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    (*task)();
}

// The web view's default data store keeps local storage and caches on disk,
// but keeps cookies in memory unless told where to store them; a login to the
// workbench has to survive a restart. The file sits beside the other stores
// in the default data folder (user data folder / program name).
void keep_cookies(WebKitWebContext* context) {
    WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(context);
    if (webkit_website_data_manager_is_ephemeral(data)) return;
    const char* base = webkit_website_data_manager_get_base_data_directory(data);
    char* file = base ? g_build_filename(base, "cookies.sqlite", nullptr)
                      : g_build_filename(g_get_user_data_dir(), g_get_prgname(), "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), file,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    g_free(file);
}

}  // namespace

GtkApp::GtkApp(Builder builder, Context context, std::unique_ptr<SingleInstance> instance)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      main_thread_(std::this_thread::get_id()),
      instance_(std::move(instance)) {
    pool_ = g_thread_pool_new(run_pooled, nullptr, static_cast<gint>(std::max(2u, g_get_num_processors())), FALSE,
                              nullptr);

    g_set_application_name(context_.config.product_name.c_str());
    // The shell brings no menu bar of its own, so the default one goes in.
    menu_bar_ = platform::default_menu_bar(g_get_application_name());
    if (instance_)
        instance_->on_launch([this] {
            if (const auto& routine = builder_.second_launch_routine()) routine(*this);
        });
    const Icon& icon = context_.default_window_icon;
    if (icon.rgba) {
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                     icon.width * 4, nullptr, nullptr);
        gtk_window_set_default_icon(pixbuf);
        g_object_unref(pixbuf);
    }

    WebKitWebContext* web = webkit_web_context_get_default();
    register_app_scheme(web, context_.assets);
    keep_cookies(web);
    prepare_rendering();
    // Installs the modules and registers the "ipc" scheme, so it comes
    // before the first web view.
    page_bridge_ = std::make_unique<PageBridge>(*this, builder_, context_);

    // A logout or `kill` ends the run like a quit, so the web view's stores
    // are written out.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, [](gpointer self) -> gboolean {
            static_cast<GtkApp*>(self)->request_exit(0);
            return G_SOURCE_CONTINUE;
        }, this);
}

GtkApp::~GtkApp() {
    trays_.clear();
    windows_.clear();
    if (pool_) g_thread_pool_free(pool_, FALSE, TRUE);
}

void GtkApp::run_on_main(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new Task(std::move(fn)), delete_task);
}

void GtkApp::spawn(std::function<void()> fn) {
    g_thread_pool_push(pool_, new Task(std::move(fn)), nullptr);
}

void GtkApp::request_exit(int code) {
    exit_code_ = code;
    run_on_main([] { gtk_main_quit(); });
}

Window* GtkApp::window(std::string_view label) {
    for (auto& w : windows_)
        if (w->label() == label) return w.get();
    return nullptr;
}

std::vector<std::string> GtkApp::window_labels() const {
    std::vector<std::string> labels;
    for (const auto& w : windows_)
        if (!w->destroyed()) labels.push_back(w->label());
    return labels;
}

namespace {
PhysicalRect physical(const GdkRectangle& r, int scale) {
    return {{r.x * scale, r.y * scale}, {r.width * scale, r.height * scale}};
}
}  // namespace

std::vector<Monitor> GtkApp::monitors() const {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return out;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        int scale = gdk_monitor_get_scale_factor(m);
        GdkRectangle geometry{}, work{};
        gdk_monitor_get_geometry(m, &geometry);
        gdk_monitor_get_workarea(m, &work);
        const char* model = gdk_monitor_get_model(m);
        out.push_back({model ? model : "", physical(geometry, scale), physical(work, scale),
                       static_cast<double>(scale), m == primary});
    }
    // X servers without RandR output names mark no primary; the first one is.
    if (!primary && !out.empty()) out.front().primary = true;
    return out;
}

std::optional<PhysicalPosition> GtkApp::cursor_position() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return std::nullopt;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{x * scale, y * scale};
}

Outcome GtkApp::add_tray_icon(TrayIcon icon) {
    if (icon.on_menu_event) menu_routines_.push_back(std::move(icon.on_menu_event));
    GtkTray::Handlers handlers;
    handlers.icon_event = [this, routine = std::move(icon.on_icon_event)](const IconEvent& event) {
        if (routine) routine(*this, event);
    };
    handlers.menu_click = [this](std::string_view id) { menu_event(id); };
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    trays_.push_back(
        std::make_unique<GtkTray>(bus, context_.config.product_name, std::move(icon), std::move(handlers)));
    if (bus) g_object_unref(bus);
    return Ok{};
}

bool GtkApp::tray_shown() const {
    for (const auto& tray : trays_)
        if (tray->shown()) return true;
    return false;
}

void GtkApp::menu_event(std::string_view id) {
    for (const auto& routine : menu_routines_) routine(*this, id);
}

void GtkApp::menu_item_activated(GtkShellWindow& window, const MenuItem& item) {
    perform(item.action, window);
    menu_event(item.id);
}

void GtkApp::perform(StandardAction action, GtkShellWindow& window) {
    switch (action) {
        case StandardAction::Custom: break;
        case StandardAction::About: show_about(window); break;
        case StandardAction::Hide:
            // Like a close request of every window: hidden, or minimised
            // while no status-bar icon could bring them back.
            for (auto& w : windows_) {
                if (tray_shown())
                    w->hide();
                else
                    w->minimize();
            }
            break;
        case StandardAction::Quit: request_exit(0); break;
        case StandardAction::CloseWindow: window.request_close(); break;
        case StandardAction::Undo: window.edit(WEBKIT_EDITING_COMMAND_UNDO); break;
        case StandardAction::Redo: window.edit(WEBKIT_EDITING_COMMAND_REDO); break;
        case StandardAction::Cut: window.edit(WEBKIT_EDITING_COMMAND_CUT); break;
        case StandardAction::Copy: window.edit(WEBKIT_EDITING_COMMAND_COPY); break;
        case StandardAction::Paste: window.edit(WEBKIT_EDITING_COMMAND_PASTE); break;
        case StandardAction::SelectAll: window.edit(WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
        case StandardAction::ToggleFullScreen: window.toggle_fullscreen(); break;
        case StandardAction::Minimize: window.minimize(); break;
        case StandardAction::Zoom: window.toggle_maximized(); break;
    }
}

// Name, version and icon only: the shell sets no rights notice or authors.
void GtkApp::show_about(GtkShellWindow& window) {
    const SemanticVersion& v = context_.package.version;
    std::string version = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    const Icon& icon = context_.default_window_icon;
    GdkPixbuf* logo = icon.rgba ? gdk_pixbuf_new_from_data(icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                           icon.height, icon.width * 4, nullptr, nullptr)
                                : nullptr;
    gtk_show_about_dialog(window.widget(), "program-name", context_.package.name.c_str(), "version", version.c_str(),
                          "logo", logo, nullptr);
    if (logo) g_object_unref(logo);
}

void GtkApp::window_event(Window& window, const WindowEvent& event) {
    for (const auto& routine : builder_.window_event_routines()) routine(*this, window, event);
}

void GtkApp::window_destroyed(Window&) {
    // With every window gone the application has nothing left to show.
    for (auto& w : windows_)
        if (!w->destroyed()) return;
    request_exit(0);
}

void GtkApp::ready() {
    for (const auto& config : context_.config.windows)
        if (config.create) windows_.push_back(std::make_unique<GtkShellWindow>(*this, config));
    if (const auto& setup = builder_.setup_routine()) {
        Outcome status = setup(*this);
        if (!status)
            fatal("Failed to setup app: error encountered during setup hook: " + status.error().message);
    }
}

void GtkApp::run() {
    run_on_main([this] { ready(); });
    gtk_main();
    int code = exit_code_;
    trays_.clear();
    windows_.clear();
    std::exit(code);
}

Result<std::unique_ptr<Application>> build(Builder builder, Context context) {
    // The program name names the X window class and the web view's data
    // folders; the bundle identifier keeps both stable whatever the file is called.
    g_set_prgname(context.config.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    // A second launch in the same session brings the running shell forward
    // instead of opening a second window.
    auto instance = std::make_unique<SingleInstance>(context.config.identifier);
    if (instance->another_runs()) {
        instance->notify_running();
        std::exit(0);
    }
    return std::unique_ptr<Application>(
        std::make_unique<GtkApp>(std::move(builder), std::move(context), std::move(instance)));
}

}  // namespace platform::gtk

namespace platform {
Result<std::unique_ptr<Application>> build(Builder builder, Context context) {
    return gtk::build(std::move(builder), std::move(context));
}
}  // namespace platform
