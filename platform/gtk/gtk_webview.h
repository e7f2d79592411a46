#pragma once
#include <webkit2/webkit2.h>

#include <string>

#include "platform/webview.h"

namespace platform::gtk {

class GtkApp;

class GtkShellWebView final : public WebView {
public:
    GtkShellWebView(GtkApp& app, std::string label);
    ~GtkShellWebView() override;
    std::string label() const override { return label_; }
    std::string url() const override;
    void evaluate(std::string script) override;
    WebKitWebView* widget() const { return view_; }

private:
    GtkApp& app_;
    std::string label_;
    WebKitWebView* view_;
};

}  // namespace platform::gtk
