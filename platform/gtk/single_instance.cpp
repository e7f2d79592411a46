/*
 * Wraps a GApplication registered under the identifier to learn whether another process already
 * holds that name. app_ stays null when the identifier is invalid or registration fails, and every
 * method then treats the process as alone. The first process runs on_launch_ from the activate
 * signal. A later process calls notify_running, which activates the remote instance and flushes
 * the bus so the request leaves before that process ends.
 */
#include "platform/gtk/single_instance.h"

namespace platform::gtk {

SingleInstance::SingleInstance(const std::string& identifier) {
    if (!g_application_id_is_valid(identifier.c_str())) return;
    app_ = g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(app_, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                         auto* self = static_cast<SingleInstance*>(data);
                         if (self->on_launch_) self->on_launch_();
                     }),
                     this);
    // Fails only when the bus misbehaves; GApplication itself carries on
    // as a lone process when there is no bus at all.
    GError* error = nullptr;
    if (!g_application_register(app_, nullptr, &error)) {
        g_error_free(error);
        // On failure the object is dropped, so another_runs and bus report no other instance.
        g_clear_object(&app_);
    }
}

SingleInstance::~SingleInstance() {
    if (app_) {
        g_signal_handlers_disconnect_by_data(app_, this);
        g_object_unref(app_);
    }
}

bool SingleInstance::another_runs() const { return app_ && g_application_get_is_remote(app_); }

void SingleInstance::notify_running() {
    if (!another_runs()) return;
    g_application_activate(app_);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app_))
        g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

GDBusConnection* SingleInstance::bus() const { return app_ ? g_application_get_dbus_connection(app_) : nullptr; }

}  // namespace platform::gtk
