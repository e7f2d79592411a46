/*
 * Reads a call that arrives as a request on the app's custom scheme: the command comes from the
 * URL path, and the content type, invoke key, Origin, callback and error identifiers from headers.
 * parse_scheme_call stops at the first bad header and leaves the body alone; parse_scheme_body
 * turns the bytes into a raw or JSON body later. Supporting functions decode percent escapes
 * lossily, replace invalid UTF-8 with U+FFFD and reduce a media type to its lowercased
 * type/subtype.
 */
#include "bridge/scheme_request.h"

#include "bridge/identifiers.h"
#include "bridge/origin.h"

namespace bridge {

using platform::fail;

namespace {

// -1 marks a character that is not a hex digit.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence at p, or the length of its longest
// valid prefix negated (at least -1) when it is invalid.
int utf8_sequence(const unsigned char* p, std::size_t left) {
    unsigned char c = p[0];
    if (c < 0x80) return 1;
    int need;
    unsigned char lo = 0x80, hi = 0xbf;
    // Lead bytes and the first continuation range follow the UTF-8 well-formed table: E0 and F0
    // raise lo to exclude overlong forms, ED lowers hi to exclude surrogates, F4 lowers hi to stay
    // at or below U+10FFFF; C0, C1, F5 to FF and stray continuation bytes fail here.
    if (c >= 0xc2 && c <= 0xdf)
        need = 1;
    else if (c == 0xe0)
        need = 2, lo = 0xa0;
    else if ((c >= 0xe1 && c <= 0xec) || c == 0xee || c == 0xef)
        need = 2;
    else if (c == 0xed)
        need = 2, hi = 0x9f;
    else if (c == 0xf0)
        need = 3, lo = 0x90;
    else if (c >= 0xf1 && c <= 0xf3)
        need = 3;
    else if (c == 0xf4)
        need = 3, hi = 0x8f;
    else
        return -1;
    for (int i = 1; i <= need; ++i) {
        // Input ending inside a sequence returns -i: a trailing E2 82 gives -2, so both bytes
        // become one replacement.
        if (static_cast<std::size_t>(i) >= left) return -i;
        unsigned char b = p[i];
        unsigned char l = i == 1 ? lo : 0x80, h = i == 1 ? hi : 0xbf;
        // A bad continuation at position i also returns -i, so the lead and earlier continuations
        // are consumed and the bad byte starts the next sequence: E2 41 becomes U+FFFD then "A".
        if (b < l || b > h) return -i;
    }
    return need + 1;
}

bool is_token_char(char c) {
    static constexpr std::string_view kPunctuation = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           kPunctuation.find(c) != std::string_view::npos;
}

std::size_t token_end(std::string_view s, std::size_t i) {
    while (i < s.size() && is_token_char(s[i])) ++i;
    return i;
}

std::size_t skip_space(std::string_view s, std::size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A header that must be present and readable as text, with the three
// messages every such header has.
platform::Result<std::string_view> text_header(const Headers& headers, std::string_view name) {
    auto value = headers.get(name);
    if (!value) return fail("missing " + std::string(name) + " header");
    if (!is_visible_ascii(*value)) return fail(std::string(name) + " header value must be a string");
    return *value;
}

platform::Result<std::uint32_t> callback_header(const Headers& headers, std::string_view name) {
    auto text = text_header(headers, name);
    if (!text) return text.error();
    auto id = parse_u32(text.value());
    if (!id) return fail(std::string(name) + " header value must be a numeric string");
    return *id;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    while (left) {
        int n = utf8_sequence(p, left);
        if (n > 0) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
        } else {
            // U+FFFD, encoded as UTF-8.
            out += "\xEF\xBF\xBD";
            n = -n;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return out;
}

std::string percent_decode_lossy(std::string_view text) {
    std::string raw;
    raw.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        int h, l;
        // A "%" without two hex digits after it is kept as text, so "%zz" and a trailing "%4" pass
        // through unchanged.
        if (text[i] == '%' && i + 2 < text.size() && (h = hex_value(text[i + 1])) >= 0 &&
            (l = hex_value(text[i + 2])) >= 0) {
            raw += static_cast<char>(h * 16 + l);
            i += 2;
        } else {
            raw += text[i];
        }
    }
    // Decoding runs bytewise first and validates afterwards, so "%C3%A9" becomes one two-byte
    // character while "%FF" becomes U+FFFD.
    return utf8_lossy(raw);
}

std::optional<std::string> media_type_essence(std::string_view s) {
    // type "/" subtype *( OWS ";" OWS name "=" ( token / quoted-string ) )
    std::size_t i = skip_space(s, 0);
    std::size_t type_end = token_end(s, i);
    // The type must be a non-empty token followed directly by "/"; spaces around the slash are
    // rejected.
    if (type_end == i || type_end >= s.size() || s[type_end] != '/') return std::nullopt;
    std::size_t sub_start = type_end + 1;
    std::size_t sub_end = token_end(s, sub_start);
    if (sub_end == sub_start) return std::nullopt;
    // Only type and subtype, lowercased, are returned; parameters are checked for syntax and
    // dropped, so "Text/Plain; charset=x" gives "text/plain".
    std::string essence = lower(s.substr(i, sub_end - i));
    i = skip_space(s, sub_end);
    while (i < s.size()) {
        if (s[i] != ';') return std::nullopt;
        i = skip_space(s, i + 1);
        if (i == s.size()) break;  // a trailing ";" is tolerated
        std::size_t name_end = token_end(s, i);
        if (name_end == i || name_end >= s.size() || s[name_end] != '=') return std::nullopt;
        i = name_end + 1;
        if (i < s.size() && s[i] == '"') {
            // A backslash skips the next character; an unterminated quoted value fails.
            for (++i;; ++i) {
                if (i >= s.size()) return std::nullopt;
                if (s[i] == '\\') {
                    if (++i >= s.size()) return std::nullopt;
                } else if (s[i] == '"') {
                    ++i;
                    break;
                }
            }
        } else {
            std::size_t value_end = token_end(s, i);
            // An empty unquoted value, as in "a/b; x=", fails.
            if (value_end == i) return std::nullopt;
            i = value_end;
        }
        i = skip_space(s, i);
    }
    return essence;
}

platform::Result<SchemeCall> parse_scheme_call(const SchemeRequest& request) {
    SchemeCall call;
    std::string_view path = request.path;
    // One leading slash is removed, then escapes are decoded: "/a%20b" gives the command "a b".
    if (path.starts_with('/')) path.remove_prefix(1);
    call.command = percent_decode_lossy(path);

    std::string type = "application/octet-stream";
    // A missing Content-Type header, or one with characters outside visible ASCII, is treated as
    // application/octet-stream instead of failing.
    if (auto header = request.headers.get("Content-Type"); header && is_visible_ascii(*header)) {
        auto essence = media_type_essence(*header);
        if (!essence) return fail("unknown content type");
        type = std::move(*essence);
    }

    auto key = text_header(request.headers, names::kInvokeKeyHeader);
    if (!key) return key.error();
    call.invoke_key = std::string(key.value());

    auto origin = request.headers.get("Origin");
    if (!origin) return fail("missing Origin header");
    if (!is_visible_ascii(*origin)) return fail("Origin header value must be a string");
    // The Origin is only checked to parse as an absolute URL here and is stored as given.
    if (!is_absolute_url(*origin)) return fail("Origin header is not a valid URL");
    call.origin = std::string(*origin);

    // Callback and error identifiers must be visible-ASCII text that parse_u32 accepts; each
    // failure names its header.
    auto callback = callback_header(request.headers, names::kCallbackHeader);
    if (!callback) return callback.error();
    call.callback = callback.value();
    auto error = callback_header(request.headers, names::kErrorHeader);
    if (!error) return error.error();
    call.error = error.value();

    // The body itself is read later, and only for an admitted call.
    if (type == "application/octet-stream")
        call.body_type = SchemeCall::BodyType::Raw;
    else if (type == "application/json")
        call.body_type = SchemeCall::BodyType::Json;
    else
        return fail("content type " + type + " is not implemented");
    return call;
}

platform::Result<Body> parse_scheme_body(SchemeCall::BodyType type, std::string bytes) {
    // Raw bytes are kept exactly as received.
    if (type == SchemeCall::BodyType::Raw) return Body(RawBytes{std::move(bytes)});
    // An empty JSON body reads as an empty object rather than a parse error.
    if (bytes.empty()) return Body(json::value(json::object()));
    auto value = parse_json(bytes);
    if (!value) return value.error();
    return Body(std::move(value.value()));
}

}  // namespace bridge
