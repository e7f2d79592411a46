#include "platform/gtk/gtk_webview.h"

#include "platform/gtk/gtk_app.h"

namespace platform::gtk {

GtkShellWebView::GtkShellWebView(GtkApp& app, std::string label)
    : app_(app), label_(std::move(label)), view_(WEBKIT_WEB_VIEW(webkit_web_view_new())) {
    g_object_ref_sink(view_);
}

GtkShellWebView::~GtkShellWebView() { g_object_unref(view_); }

std::string GtkShellWebView::url() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

void GtkShellWebView::evaluate(std::string script) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_ref(view_));
    app_.run_on_main([view, script = std::move(script)] {
        webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                            nullptr, nullptr, nullptr, nullptr);
        g_object_unref(view);
    });
}

}  // namespace platform::gtk
