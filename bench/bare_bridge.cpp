// The bare WebKitGTK mechanisms the bridge is built on, for the round-trip
// bench (bench/bridge_roundtrip.py) to set the shell's figures against:
//
//   bench-echo://localhost/echo      POST: answers the request body as it came
//   bench-echo://localhost/bytes/N   answers N bytes
//   webkit.messageHandlers.bench.postMessage(N)
//                                    runs N separate evaluations of
//                                    "window.benchPush()" in the page
//
// One 1280x860 window with one web view loading argv[1]; the scheme is
// registered secure, as the shell registers "ipc".
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void answer(WebKitURISchemeRequest* request, std::string* body) {
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Content-Type", "application/octet-stream");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

void on_request(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    auto* body = new std::string;
    if (path && std::strncmp(path, "/bytes/", 7) == 0) {
        body->assign(std::strtoull(path + 7, nullptr, 10), 'x');
    } else if (GInputStream* in = webkit_uri_scheme_request_get_http_body(request)) {
        // Reads that double in size, as the shell reads request bodies: the
        // stream's cost is per read, not per byte.
        std::size_t chunk = 256 * 1024;
        for (;;) {
            std::size_t used = body->size();
            body->resize(used + chunk);
            gssize n = g_input_stream_read(in, body->data() + used, chunk, nullptr, nullptr);
            body->resize(used + static_cast<std::size_t>(n > 0 ? n : 0));
            if (n <= 0) break;
            if (static_cast<std::size_t>(n) == chunk) chunk *= 2;
        }
        g_object_unref(in);
    }
    answer(request, body);
}

void on_push(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer view) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    int count = jsc_value_to_int32(value);
    static const char script[] = "window.benchPush()";
    for (int i = 0; i < count; ++i)
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script, -1, nullptr, nullptr, nullptr, nullptr,
                                            nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        g_printerr("usage: bare-bridge URL\n");
        return 2;
    }
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "bench-echo", on_request, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "bench-echo");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_push), view);
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_object_unref(content);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
