/*
 * Wraps one WebKitWebView for its window. The constructor takes a user-content manager from the
 * page bridge, listens on it for the IPC handler's script messages, builds the view on that
 * manager, and attaches the view to the bridge. Load commits and posted messages go back to the
 * bridge under the view's label. evaluate runs script at once on the main thread and otherwise
 * queues it there.
 */
#include "platform/gtk/gtk_webview.h"

#include "bridge/identifiers.h"
#include "platform/gtk/gtk_app.h"
#include "platform/gtk/page_bridge.h"
#include "platform/gtk/rendering.h"

namespace platform::gtk {

namespace {

void evaluate_now(WebKitWebView* view, const std::string& script) {
    // No callback and no cancellable, so the script's result and errors are dropped; passing the
    // size rather than -1 keeps an embedded NUL from cutting the script short.
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// A string member of a posted object, as UTF-8 bytes (NUL characters kept).
bool string_member(JSCValue* object, const char* name, std::string& out) {
    JSCValue* member = jsc_value_object_get_property(object, name);
    bool ok = member && jsc_value_is_string(member);
    if (ok) {
        GBytes* bytes = jsc_value_to_string_as_bytes(member);
        gsize size = 0;
        const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
        // For an empty string the data pointer can be null, so an empty literal with size 0 stands
        // in.
        out.assign(data ? data : "", size);
        g_bytes_unref(bytes);
    }
    if (member) g_object_unref(member);
    return ok;
}

}  // namespace

GtkShellWebView::GtkShellWebView(GtkApp& app, std::string label)
    : app_(app), label_(std::move(label)), content_(app.page_bridge().user_content(label_, label_)) {
    // A detailed signal name, so only messages to the bridge's IPC handler name reach on_message.
    std::string signal = "script-message-received::" + std::string(bridge::names::kIpcHandler);
    g_signal_connect(content_, signal.c_str(), G_CALLBACK(on_message), this);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
    // Sinking the floating reference makes this object an owner, so the view outlives its removal
    // from the window until the destructor's unref.
    g_object_ref_sink(view_);
    apply_rendering(webkit_web_view_get_settings(view_));
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    app_.page_bridge().attach(view_, *this, label_);
}

GtkShellWebView::~GtkShellWebView() {
    app_.page_bridge().detach(view_, label_);
    // The bridge detaches the view first, while view_ is alive; disconnecting then keeps late
    // signals from reaching a freed object.
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(view_);
    g_object_unref(content_);
}

std::string GtkShellWebView::url() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

void GtkShellWebView::evaluate(std::string script) {
    // The bridge already hands scripts over on the main thread; a second hop
    // through the loop would only delay every answer and channel message.
    if (app_.on_main_thread()) return evaluate_now(view_, script);
    // The extra reference keeps the view alive if this object is destroyed before the queued task
    // runs; the task drops it.
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref(view_));
    app_.run_on_main([view, script = std::move(script)] {
        evaluate_now(view, script);
        g_object_unref(view);
    });
}

void GtkShellWebView::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // Committed, never started: the document that can send calls changes
    // only when the new one is in place.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* self = static_cast<GtkShellWebView*>(data);
    self->app_.page_bridge().committed(view, self->label_);
}

void GtkShellWebView::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<GtkShellWebView*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!value || !jsc_value_is_object(value)) return;
    std::string url, message;
    // Messages that are not objects with string "url" and "message" members are dropped without a
    // reply.
    if (!string_member(value, "url", url) || !string_member(value, "message", message)) return;
    self->app_.page_bridge().posted(self->label_, url, message);
}

}  // namespace platform::gtk
