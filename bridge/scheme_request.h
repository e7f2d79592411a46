#pragma once
// The "ipc" scheme as the bridge sees it, free of any toolkit: the backend
// turns the web view's request into a SchemeRequest and writes the
// SchemeResponse back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bridge/call.h"
#include "bridge/headers.h"
#include "platform/result.h"

namespace bridge {

struct SchemeRequest {
    std::string method;
    std::string path;  // as received: percent-encoded, with its leading "/"
    Headers headers;
    // Reads the request body. Called at most once, and only for a call that
    // was admitted: reading some page-made bodies (a Blob) can bring the web
    // view down, so a refused call's body is never touched.
    std::function<std::string()> read_body;
};

struct SchemeResponse {
    int status = 200;
    Headers headers;
    std::string body;
};

// Called at most once, always on the main thread.
using SchemeResponder = std::function<void(SchemeResponse)>;

// Steps of the request that need only the path and the headers.
struct SchemeCall {
    enum class BodyType { Raw, Json };
    std::string command;
    BodyType body_type = BodyType::Raw;
    std::string invoke_key;
    std::string origin;
    std::uint32_t callback = 0, error = 0;
};

// Every check on the path and headers, in order; the error is the text the
// page gets with status 500.
platform::Result<SchemeCall> parse_scheme_call(const SchemeRequest& request);
// The arguments from the body bytes, by the call's content type.
platform::Result<Body> parse_scheme_body(SchemeCall::BodyType type, std::string bytes);

// "%41%zz" -> "A%zz"; invalid UTF-8 in the result becomes U+FFFD.
std::string percent_decode_lossy(std::string_view text);
std::string utf8_lossy(std::string_view bytes);

// "type/subtype" in lower case, or nothing when the text is no media type.
std::optional<std::string> media_type_essence(std::string_view text);

}  // namespace bridge
