#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "platform/webview.h"

namespace platform::gtk {

class GtkApp;

// The web view of one window, created with the bridge's page scripts and
// message handler; it reports its documents to the bridge.
class GtkShellWebView final : public WebView {
public:
    // label: the web view's, which is also its window's (one web view per window).
    GtkShellWebView(GtkApp& app, std::string label);
    ~GtkShellWebView() override;
    std::string label() const override { return label_; }
    std::string url() const override;
    void evaluate(std::string script) override;
    WebKitWebView* widget() const { return view_; }

private:
    static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);

    GtkApp& app_;
    std::string label_;
    WebKitUserContentManager* content_;
    WebKitWebView* view_;
};

}  // namespace platform::gtk
