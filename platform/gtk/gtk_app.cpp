#include "platform/gtk/gtk_app.h"

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/fatal.h"
#include "platform/gtk/app_scheme.h"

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

GtkApp::GtkApp(Builder builder, Context context)
    : builder_(std::move(builder)), context_(std::move(context)), main_thread_(std::this_thread::get_id()) {
    pool_ = g_thread_pool_new(run_pooled, nullptr, static_cast<gint>(std::max(2u, g_get_num_processors())), FALSE,
                              nullptr);

    g_set_application_name(context_.config.product_name.c_str());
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

    // A logout or `kill` ends the run like a quit, so the web view's stores
    // are written out.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        g_unix_signal_add(signal, [](gpointer self) -> gboolean {
            static_cast<GtkApp*>(self)->request_exit(0);
            return G_SOURCE_CONTINUE;
        }, this);
}

GtkApp::~GtkApp() {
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
    windows_.clear();
    std::exit(code);
}

Result<std::unique_ptr<Application>> build(Builder builder, Context context) {
    // The program name names the X window class and the web view's data
    // folders; the bundle identifier keeps both stable whatever the file is called.
    g_set_prgname(context.config.identifier.c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open the display");
    return std::unique_ptr<Application>(std::make_unique<GtkApp>(std::move(builder), std::move(context)));
}

}  // namespace platform::gtk

namespace platform {
Result<std::unique_ptr<Application>> build(Builder builder, Context context) {
    return gtk::build(std::move(builder), std::move(context));
}
}  // namespace platform
