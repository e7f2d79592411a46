#include "bridge/origin.h"

#include <glib.h>

#include <memory>

#include "bridge/identifiers.h"

namespace bridge {

namespace {

struct UriDeleter {
    void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

UriPtr parse(std::string_view text) {
    // GUri wants a NUL-terminated text; one with an embedded NUL is no URL.
    if (text.find('\0') != std::string_view::npos) return nullptr;
    std::string copy(text);
    return UriPtr(g_uri_parse(copy.c_str(), G_URI_FLAGS_ENCODED, nullptr));
}

}  // namespace

bool is_absolute_url(std::string_view text) { return parse(text) != nullptr; }

Origin Origin::classify(std::string_view url) {
    // Parsed, never compared as text: "halvex://localhost.evil.com" and
    // "halvex://localhost@evil.com" start like a local address and are not.
    Origin origin{false, std::string(url)};
    if (auto uri = parse(url)) {
        const char* scheme = g_uri_get_scheme(uri.get());
        const char* host = g_uri_get_host(uri.get());
        origin.local = scheme && host && g_ascii_strcasecmp(scheme, std::string(names::kAppScheme).c_str()) == 0 &&
                       std::string_view(host) == "localhost";
    }
    return origin;
}

}  // namespace bridge
