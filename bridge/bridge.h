#pragma once
// The shell's end of the page bridge, as the window-shell backend drives it:
// it reports web views and committed documents, and hands over every request
// on the "ipc" scheme and every message posted to the "ipc" handler. Nothing
// here knows a toolkit.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/channel.h"
#include "bridge/dispatcher.h"
#include "bridge/invoke_key.h"
#include "bridge/module.h"
#include "bridge/pages.h"
#include "bridge/permission_set.h"
#include "bridge/scheme_request.h"
#include "platform/app.h"

namespace bridge {

enum class SchemeOutcome {
    Answered,  // the responder has been or will be called once
    Dropped,   // never answered (wrong invoke key): keep the request pending,
               // since finishing it with an error would make the page resend
};

class Bridge {
public:
    // modules: in installation order; each hears its install hook here, and
    // the channel module is added after them.
    Bridge(platform::App& app, InvokeKey key, std::vector<Module> modules,
           const PermissionSet& permissions = PermissionSet::shell(), Diagnostics diagnostics = write_to_stderr);

    // Main thread: a web view was created in the window with that label.
    void attach(platform::WebView& view, std::string window_label);
    // Main thread: the web view committed a new document at url (load
    // committed, not a navigation in progress). Drops what belonged to the
    // previous document.
    void document_committed(std::string_view webview, std::string url);
    // Main thread: the web view is gone.
    void detach(std::string_view webview);

    // Main thread: one request on the "ipc" scheme. The responder is called
    // on the main thread, during this call or later.
    SchemeOutcome handle_scheme_request(std::string_view webview, SchemeRequest request, SchemeResponder respond);
    // Main thread: one string posted to the "ipc" message handler by the web
    // view's top document. Values that are not strings are the backend's to
    // ignore.
    void handle_posted_message(std::string_view webview, std::string_view message);

    const std::shared_ptr<Pages>& pages() const { return pages_; }
    const std::shared_ptr<ChannelQueue>& channels() const { return channels_; }
    const Dispatcher& dispatcher() const { return dispatcher_; }

private:
    platform::App& app_;
    std::shared_ptr<ChannelQueue> channels_;
    std::shared_ptr<Pages> pages_;
    std::shared_ptr<ModuleRegistry> modules_;
    Dispatcher dispatcher_;
};

// Every response on the "ipc" scheme carries these, so any page can read it.
void add_cors_headers(Headers& headers);

}  // namespace bridge
