#include "platform/gtk/ipc_scheme.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

#include "bridge/identifiers.h"

namespace platform::gtk {

namespace {

// Unanswered requests kept per web view; a page that keeps sending wrong
// keys makes the oldest ones go first.
constexpr std::size_t kPendingLimit = 256;
constexpr std::size_t kLargestRead = 64 * 1024 * 1024;

struct RequestRef {
    explicit RequestRef(WebKitURISchemeRequest* r) : request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
    ~RequestRef() { g_object_unref(request); }
    RequestRef(const RequestRef&) = delete;
    RequestRef& operator=(const RequestRef&) = delete;
    WebKitURISchemeRequest* request;
};

bridge::Headers read_headers(SoupMessageHeaders* soup) {
    bridge::Headers headers;
    if (!soup) return headers;
    soup_message_headers_foreach(
        soup,
        [](const char* name, const char* value, gpointer out) {
            static_cast<bridge::Headers*>(out)->add(name, value);
        },
        &headers);
    return headers;
}

void finish(WebKitURISchemeRequest* request, bridge::SchemeResponse response) {
    // The body moves into the stream as it is; no copy of a large answer.
    auto* body = new std::string(std::move(response.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* answer =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(answer, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : response.headers.entries()) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (bridge::equal_ignoring_case(name, "Content-Type"))
            webkit_uri_scheme_response_set_content_type(answer, value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(answer, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, answer);
    g_object_unref(answer);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

std::string read_stream(GInputStream* stream) {
    std::string out;
    if (!stream) return out;
    // Each read of WebKit's request body stream costs far more than its
    // bytes: 16 MiB in 64 KiB reads took ~100 ms here, in one read ~3 ms.
    // The size is not known up front, so each full read doubles the next.
    std::size_t chunk = 256 * 1024;
    for (;;) {
        std::size_t used = out.size();
        out.resize(used + chunk);
        gssize n = g_input_stream_read(stream, out.data() + used, chunk, nullptr, nullptr);
        out.resize(used + static_cast<std::size_t>(std::max<gssize>(n, 0)));
        if (n <= 0) break;
        if (static_cast<std::size_t>(n) == chunk && chunk < kLargestRead) chunk *= 2;
    }
    return out;
}

struct IpcScheme::Pending {
    std::map<WebKitWebView*, std::deque<std::unique_ptr<RequestRef>>> requests;
};

IpcScheme::IpcScheme(WebViewLabel label, IpcSchemeHandler handler)
    : label_(std::move(label)), handler_(std::move(handler)), pending_(std::make_unique<Pending>()) {}

IpcScheme::~IpcScheme() = default;

void IpcScheme::register_on(WebKitWebContext* context) {
    const std::string scheme(bridge::names::kIpcScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_request, this, nullptr);
    // Secure, or an https page's fetch of it is blocked as mixed content.
    // Never local or display-isolated: WebKit then refuses fetches of it.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

void IpcScheme::release_pending(WebKitWebView* view) { pending_->requests.erase(view); }

void IpcScheme::on_request(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<IpcScheme*>(self)->handle(request);
}

void IpcScheme::handle(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const char* path = webkit_uri_scheme_request_get_path(request);

    auto held = std::make_shared<RequestRef>(request);
    bridge::SchemeRequest call;
    call.method = method ? method : "GET";
    call.path = path ? path : "/";
    call.headers = read_headers(webkit_uri_scheme_request_get_http_headers(request));
    call.read_body = [held] {
        GInputStream* body = webkit_uri_scheme_request_get_http_body(held->request);
        std::string bytes = read_stream(body);
        if (body) g_object_unref(body);
        return bytes;
    };
    bridge::SchemeResponder respond = [held](bridge::SchemeResponse response) {
        finish(held->request, std::move(response));
    };

    bool answered = handler_(view ? label_(view) : std::string(), std::move(call), std::move(respond));
    if (answered || !view) return;
    // A call with a wrong key gets no answer at all: finishing it, even with
    // an error, would tell the sender something.
    auto& queue = pending_->requests[view];
    queue.push_back(std::make_unique<RequestRef>(request));
    if (queue.size() > kPendingLimit) queue.pop_front();
}

}  // namespace platform::gtk
