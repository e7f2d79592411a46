// Scheme requests as a page can shape them: the input reads as
// "METHOD PATH\nName: value\n...\n\nBODY".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/answer.h"
#include "bridge/origin.h"
#include "bridge/scheme_request.h"

namespace {

// Splits off the text up to the next newline; when no newline is left, rest becomes empty so the
// caller's loop ends. For "a\nb" it returns "a" and leaves "b".
std::string_view next_line(std::string_view& rest) {
    auto end = rest.find('\n');
    auto line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    bridge::SchemeRequest request;
    auto first = next_line(rest);
    auto space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    // A first line without a space is all method, and the path falls back to "/".
    request.path = space == std::string_view::npos ? "/" : std::string(first.substr(space + 1));
    while (!rest.empty()) {
        auto line = next_line(rest);
        // A blank line ends the headers, and whatever is still in rest becomes the body.
        if (line.empty()) break;
        auto colon = line.find(':');
        // Lines without a colon are skipped rather than ending the headers.
        if (colon == std::string_view::npos) continue;
        auto value = line.substr(colon + 1);
        // Only one space after the colon is dropped, so "Name:  v" keeps " v" as its value.
        if (value.starts_with(' ')) value.remove_prefix(1);
        request.headers.add(std::string(line.substr(0, colon)), std::string(value));
    }

    auto call = bridge::parse_scheme_call(request);
    if (!call) {
        if (call.error().message.empty()) std::abort();
        return 0;
    }
    // A parsed command is valid UTF-8 and a parsed Origin a URL.
    if (bridge::utf8_lossy(call->command) != call->command) std::abort();
    if (!bridge::is_absolute_url(call->origin)) std::abort();
    (void)bridge::Origin::classify(call->origin);

    // rest now holds everything after the blank line, or nothing when the input had no blank line.
    auto body = bridge::parse_scheme_body(call->body_type, std::string(rest));
    if (body) {
        if (auto* value = std::get_if<bridge::json::value>(&body.value())) {
            auto script = bridge::json_answer_script(call->callback, bridge::json::serialize(*value));
            if (script.empty()) std::abort();
        }
    }
    return 0;
}
