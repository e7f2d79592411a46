#include "bridge/answer.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bridge/identifiers.h"

namespace bridge {

Answer Answer::error_message(std::string_view message) { return {Kind::Error, json::serialize(json::string(message))}; }

Responder::Responder(AnswerSink sink) : state_(std::make_shared<State>()) { state_->sink = std::move(sink); }

void Responder::answer(Answer answer) const {
    if (state_->done.exchange(true, std::memory_order_acq_rel)) return;
    auto sink = std::move(state_->sink);
    state_->sink = nullptr;
    if (sink) sink(std::move(answer));
}

void Responder::ok(const json::value& value) const { answer(Answer::json_text(json::serialize(value))); }
void Responder::ok_json(std::string text) const { answer(Answer::json_text(std::move(text))); }
void Responder::ok_bytes(std::string bytes) const { answer(Answer::bytes(std::move(bytes))); }
void Responder::ok_bytes(std::span<const std::uint8_t> bytes) const {
    answer(Answer::bytes(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}
void Responder::error(std::string_view message) const { answer(Answer::error_message(message)); }
void Responder::error_value(const json::value& value) const { answer({Answer::Kind::Error, json::serialize(value)}); }

std::string run_callback_script(std::uint32_t id, std::string_view argument) {
    std::string out;
    out.reserve(argument.size() + names::kInternals.size() + 32);
    out += "window.";
    out += names::kInternals;
    out += ".runCallback(";
    out += std::to_string(id);
    out += ", ";
    out += argument;
    out += ')';
    return out;
}

namespace {

// The bytes that need a backslash inside a single-quoted script string:
// backslash and quote by the rule, and CR and LF because JSON whitespace may
// hold them and a string literal may not.
constexpr bool needs_escape(unsigned char c) { return c == '\\' || c == '\'' || c == '\n' || c == '\r'; }

std::size_t escaped_size(std::string_view text) {
    std::size_t extra = 0;
    for (unsigned char c : text) extra += needs_escape(c);
    return text.size() + extra;
}

#if defined(__SSE2__)
// Bit i set when byte i of the 16 at p needs a backslash.
inline unsigned escape_mask16(const char* p) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i m =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

inline void append_escape(std::string& out, char c) {
    const char pair[2] = {'\\', c == '\n' ? 'n' : c == '\r' ? 'r' : c};
    out.append(pair, 2);
}

// Answers can be many megabytes: copy the runs between escapes in bulk,
// finding them 16 bytes at a time where the processor allows.
void append_escaped(std::string& out, std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;  // start of bytes not yet copied
#if defined(__SSE2__)
    while (end - p >= 16) {
        unsigned mask = escape_mask16(p);
        if (!mask) {
            p += 16;
            continue;
        }
        const char* hit = p + __builtin_ctz(mask);
        out.append(run, hit);
        append_escape(out, *hit);
        run = p = hit + 1;
    }
#endif
    for (; p < end; ++p) {
        if (needs_escape(static_cast<unsigned char>(*p))) {
            out.append(run, p);
            append_escape(out, *p);
            run = p + 1;
        }
    }
    out.append(run, end);
}

bool reads_differently_as_literal(std::string_view text) {
    // A "__proto__" member of an object literal sets the prototype instead of
    // adding a member, and its name may be spelled with \u escapes.
    return text.find("__proto__") != std::string_view::npos || text.find("\\u") != std::string_view::npos;
}

}  // namespace

void append_json_expression(std::string& out, std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n");
    bool structured = first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
    bool large = structured && first == 0 && text.size() > kPlainLiteralLimit;
    if (large || (structured && reads_differently_as_literal(text))) {
        constexpr std::size_t wrapper = sizeof("JSON.parse('')") - 1;
        // Counting the escapes costs a pass; only texts near the limit need it.
        bool fits = text.size() * 2 + wrapper < kParseFormLimit || escaped_size(text) + wrapper < kParseFormLimit;
        if (fits) {
            out.reserve(out.size() + text.size() + text.size() / 32 + wrapper);
            out += "JSON.parse('";
            append_escaped(out, text);
            out += "')";
            return;
        }
    }
    out += text;
}

std::string json_answer_script(std::uint32_t id, std::string_view json_text) {
    std::string out;
    out.reserve(json_text.size() + json_text.size() / 32 + 64);
    out += "window.";
    out += names::kInternals;
    out += ".runCallback(";
    out += std::to_string(id);
    out += ", ";
    append_json_expression(out, json_text);
    out += ')';
    return out;
}

std::string json_expression(std::string_view text) {
    std::string out;
    append_json_expression(out, text);
    return out;
}

std::string bytes_as_json_array(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 4 + 2);
    out += '[';
    char digits[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ',';
        unsigned v = static_cast<unsigned char>(bytes[i]);
        int n = 0;
        if (v >= 100) digits[n++] = static_cast<char>('0' + v / 100);
        if (v >= 10) digits[n++] = static_cast<char>('0' + v / 10 % 10);
        digits[n++] = static_cast<char>('0' + v % 10);
        out.append(digits, static_cast<std::size_t>(n));
    }
    out += ']';
    return out;
}

}  // namespace bridge
