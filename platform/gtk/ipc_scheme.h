#pragma once
// The "ipc" scheme on WebKitGTK: each request becomes a bridge::SchemeRequest
// and each answer a WebKitURISchemeResponse.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "bridge/scheme_request.h"

namespace platform::gtk {

// Hands one request to the bridge, with the label of the web view that sent
// it (empty for a web view the shell does not know). Returns false when the
// request will never be answered; it is then kept until release_pending().
using IpcSchemeHandler =
    std::function<bool(const std::string& webview, bridge::SchemeRequest request, bridge::SchemeResponder respond)>;
using WebViewLabel = std::function<std::string(WebKitWebView*)>;

class IpcScheme {
public:
    IpcScheme(WebViewLabel label, IpcSchemeHandler handler);
    ~IpcScheme();
    IpcScheme(const IpcScheme&) = delete;
    IpcScheme& operator=(const IpcScheme&) = delete;

    // Once per context, before its first web view loads.
    void register_on(WebKitWebContext* context);
    // Lets go of the unanswered requests of that web view: its document, or
    // the web view itself, is gone.
    void release_pending(WebKitWebView* view);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void handle(WebKitURISchemeRequest* request);

    WebViewLabel label_;
    IpcSchemeHandler handler_;
    struct Pending;
    std::unique_ptr<Pending> pending_;
};

// Reads a request body to its end (an admitted call's only).
std::string read_stream(GInputStream* stream);

}  // namespace platform::gtk
