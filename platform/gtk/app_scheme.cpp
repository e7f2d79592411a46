/*
 * Serves the asset table to WebKit under the app scheme. register_app_scheme passes the table's
 * address as user data, and each request then calls answer. answer accepts only the host
 * "localhost", unescapes the path and resolves it. It replies with the bytes and media type, or
 * with a not-found error. Only the address is kept, so the table must outlive the context.
 */
#include "platform/gtk/app_scheme.h"

#include <string>

namespace platform::gtk {

namespace {

// Every rejection, whatever its cause, ends the request with G_IO_ERROR_NOT_FOUND.
void finish_not_found(WebKitURISchemeRequest* request, const char* what) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, what);
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void answer(WebKitURISchemeRequest* request, gpointer data) {
    const auto& assets = *static_cast<const AssetTable*>(data);
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const char* host = uri ? g_uri_get_host(uri) : nullptr;
    // A URI that fails to parse has no host, so it falls to not-found together with every host
    // other than localhost.
    if (!host || std::string_view(host) != "localhost") {
        if (uri) g_uri_unref(uri);
        finish_not_found(request, "unknown host");
        return;
    }
    // Unescaping turns "%20" into a space before lookup, and a null result is looked up as "".
    char* path = g_uri_unescape_string(g_uri_get_path(uri), nullptr);
    g_uri_unref(uri);
    auto asset = assets.resolve(path ? path : "");
    g_free(path);
    if (!asset) {
        finish_not_found(request, "no such asset");
        return;
    }
    // The bytes move into a heap string that the GBytes frees through its callback, so the stream
    // can read them after answer returns.
    auto* body = new std::string(std::move(asset->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(bytes));
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_response_set_content_type(response, asset->media_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, const AssetTable& assets) {
    webkit_web_context_register_uri_scheme(context, kAppScheme, answer, const_cast<AssetTable*>(&assets), nullptr);
    // Secure, so that a page of the app scheme is a secure context like the
    // https workbench page.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          kAppScheme);
}

}  // namespace platform::gtk
