/*
 * Connects WebKitGTK web views to the bridge. The constructor gathers the modules, builds the
 * transport script and the bridge, and then registers the scheme handler on the default web
 * context. For each web view, user_content builds a content manager: the page scripts go in the
 * page's default world, and the message relay and the ipc handler go in a separate world. attach
 * records the widget's label so that scheme requests can be routed by widget. committed and detach
 * release the widget's pending scheme requests before telling the bridge, and posted drops any
 * message whose sender's local origin differs from the committed document's.
 */
#include "platform/gtk/page_bridge.h"

#include "bridge/identifiers.h"
#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/page_scripts.h"
#include "bridge/origin.h"
#include "bridge/scripts/page_scripts.h"
#ifdef HALVEX_TEST_HOOKS
#include "platform/gtk/test_hooks.h"
#endif

namespace platform::gtk {

namespace embedded {
extern const std::string_view kWindowIpc, kMessageRelay;
}

namespace {

// The script world of the message relay and the "ipc" handler: no frame's
// own scripts run in it.
constexpr const char* kRelayWorld = "halvex-bridge";

// Installation order: the program's modules, then the platform's own.
std::vector<bridge::Module> installed_modules(App& app, const Builder& builder) {
    // The builder's modules come first, so their page scripts also come first in module_scripts_.
    std::vector<bridge::Module> modules = builder.modules();
    for (auto& module : bridge::builtin_modules(app)) modules.push_back(std::move(module));
#ifdef HALVEX_TEST_HOOKS
    modules.push_back(test_hooks::echo_module());
#endif
    return modules;
}

const bridge::PermissionSet& permissions() {
#ifdef HALVEX_TEST_HOOKS
    return test_hooks::permissions();
#else
    return bridge::PermissionSet::shell();
#endif
}

// Injects only into the top frame and at document start, so each script runs before the page's own
// code. A null world puts the script in the page's default world, and a named world keeps it
// apart. The local reference is dropped after adding because the manager keeps the script.
void add_script(WebKitUserContentManager* manager, std::string_view source, const char* world) {
    // The text is copied because a string_view need not end in a null character, and the WebKit
    // calls take a C string.
    std::string text(source);
    WebKitUserScript* script =
        world ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
              : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

}  // namespace

PageBridge::PageBridge(App& app, const Builder& builder, const Context& context)
    : context_(context),
      scheme_([this](WebKitWebView* view) -> std::string {
                  // Gives an empty label for a widget that was never attached or has already been
                  // detached.
                  auto it = labels_.find(view);
                  return it == labels_.end() ? std::string() : it->second;
              },
              [this](const std::string& label, bridge::SchemeRequest request, bridge::SchemeResponder respond) {
                  // Reports true only when the bridge answered the request itself.
                  return bridge_->handle_scheme_request(label, std::move(request), std::move(respond)) ==
                         bridge::SchemeOutcome::Answered;
              }) {
    auto modules = installed_modules(app, builder);
    for (const auto& module : modules) module_scripts_.push_back(module.page_script());
    transport_ = bridge::scripts::transport_script(builder.invoke_key());
    // modules is moved from here, so the page scripts are copied out of it first.
    bridge_ = std::make_unique<bridge::Bridge>(app, builder.invoke_key(), std::move(modules), permissions());

    WebKitWebContext* web = webkit_web_context_get_default();
    // Registration comes after bridge_ exists, because the request callback dereferences it.
    scheme_.register_on(web);
#ifdef HALVEX_TEST_HOOKS
    test_hooks::trust_test_certificate(web);
#endif
}

PageBridge::~PageBridge() = default;

WebKitUserContentManager* PageBridge::user_content(std::string_view window_label, std::string_view webview_label) {
    bridge::scripts::PageScriptParts parts;
    parts.window_label = std::string(window_label);
    parts.webview_label = std::string(webview_label);
    parts.webview_layer = embedded::kWindowIpc;
    parts.transport = transport_;
    parts.pattern = context_.message_pattern;
    parts.event_dispatch = bridge::event_dispatch_script();
    parts.module_scripts.assign(module_scripts_.begin(), module_scripts_.end());
    parts.global_api = context_.config.global_api;
    parts.global_api_scripts.assign(context_.global_api_scripts.begin(), context_.global_api_scripts.end());
    // If several windows share the label, the last one's zoom_hotkeys wins. If none match, parts
    // keeps its default.
    for (const auto& window : context_.config.windows)
        if (window.label == window_label) parts.zoom_hotkeys = window.zoom_hotkeys;

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    for (const auto& script : bridge::scripts::page_scripts(parts)) add_script(manager, script, nullptr);
    // The relay runs in kRelayWorld, apart from the page scripts added just above.
    add_script(manager, embedded::kMessageRelay, kRelayWorld);
    // No page loads before the caller connects to the signal, so nothing is
    // missed by registering first.
    const std::string handler(bridge::names::kIpcHandler);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, handler.c_str(), kRelayWorld);
    return manager;
}

void PageBridge::attach(WebKitWebView* widget, WebView& view, std::string window_label) {
    // The label is recorded first, so scheme requests from this widget can already resolve it.
    labels_[widget] = view.label();
    bridge_->attach(view, std::move(window_label));
}

void PageBridge::committed(WebKitWebView* widget, std::string_view label) {
    const char* uri = webkit_web_view_get_uri(widget);
    // Requests the old document left unanswered went with it.
    scheme_.release_pending(widget);
    // A widget with no URI reports an empty string to the bridge.
    bridge_->document_committed(label, uri ? uri : "");
}

void PageBridge::detach(WebKitWebView* widget, std::string_view label) {
    // The label is erased after the release, so a later scheme request from this widget finds an
    // empty label.
    scheme_.release_pending(widget);
    labels_.erase(widget);
    bridge_->detach(label);
}

void PageBridge::posted(std::string_view label, std::string_view sender_url, std::string_view message) {
    // Messages for a label the bridge has no page state for are dropped.
    const bridge::PageState* page = bridge_->pages()->find(label);
    if (!page) return;
    // The bridge takes the committed document as the sender. A document that
    // is still unloading after the next one committed is another sender:
    // its message must not pass as the new document's.
    if (bridge::Origin::classify(sender_url).local != bridge::Origin::classify(page->url).local) return;
    bridge_->handle_posted_message(label, message);
}

}  // namespace platform::gtk
