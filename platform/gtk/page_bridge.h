#pragma once
// The page bridge on WebKitGTK: installs the modules, registers the "ipc"
// scheme, builds each web view's page scripts and message handler, and tells
// the bridge about web views and the documents they commit.
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "platform/builder.h"
#include "platform/gtk/ipc_scheme.h"

namespace platform::gtk {

class PageBridge {
public:
    // Main thread, before the first web view: installs the modules (each
    // hears its install hook) and registers the "ipc" scheme.
    PageBridge(App& app, const Builder& builder, const Context& context);
    ~PageBridge();

    // A content manager holding the page scripts of one web view and the
    // message relay, with the "ipc" handler registered. The web view must be
    // created with it; the caller owns the returned reference.
    WebKitUserContentManager* user_content(std::string_view window_label, std::string_view webview_label);

    // The web view's life, as the bridge needs to hear it. Main thread.
    void attach(WebKitWebView* widget, WebView& view, std::string window_label);
    void committed(WebKitWebView* widget, std::string_view label);
    void detach(WebKitWebView* widget, std::string_view label);

    // One value posted to the "ipc" handler by the relay: the sending
    // document's URL and its message.
    void posted(std::string_view label, std::string_view sender_url, std::string_view message);

    bridge::Bridge& bridge() { return *bridge_; }

private:
    const Context& context_;
    std::vector<std::string> module_scripts_;  // in installation order
    std::string transport_;
    std::unique_ptr<bridge::Bridge> bridge_;
    std::map<WebKitWebView*, std::string> labels_;
    IpcScheme scheme_;
};

}  // namespace platform::gtk
