#pragma once
// One answer to one page call, and the responder that gives it at most once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "bridge/json.h"

namespace bridge {

struct Answer {
    enum class Kind { Json, Bytes, Error };
    Kind kind;
    // Json and Error: a JSON text. Bytes: the raw bytes.
    std::string data;

    static Answer json_text(std::string text) { return {Kind::Json, std::move(text)}; }
    static Answer bytes(std::string raw) { return {Kind::Bytes, std::move(raw)}; }
    // An error whose value is the message as a JSON string; the page's
    // promise rejects with the plain message.
    static Answer error_message(std::string_view message);
};

using AnswerSink = std::function<void(Answer)>;

// Hands one answer to the transport. Copies share one state, so whichever
// copy answers first wins and every later answer is ignored. Any thread.
class Responder {
public:
    explicit Responder(AnswerSink sink);

    void ok(const json::value& value) const;
    void ok_json(std::string text) const;  // text must be one valid JSON text
    void ok_bytes(std::string bytes) const;
    void ok_bytes(std::span<const std::uint8_t> bytes) const;
    void error(std::string_view message) const;
    void error_value(const json::value& value) const;
    void answer(Answer answer) const;

    bool answered() const { return state_->done.load(std::memory_order_acquire); }

private:
    struct State {
        std::atomic<bool> done{false};
        AnswerSink sink;
    };
    std::shared_ptr<State> state_;
};

// Answer scripts: "window.<internals>.runCallback(<id>, <argument>)".
std::string run_callback_script(std::uint32_t id, std::string_view argument);

// Appends a JSON text as a script expression that evaluates to exactly what
// JSON.parse gives for it. Large objects and arrays, and any object text that
// a script literal would read differently ("__proto__" members), go through
// JSON.parse('...'); everything else is passed as a literal.
void append_json_expression(std::string& out, std::string_view json_text);
std::string json_expression(std::string_view json_text);
// runCallback(id, <the JSON text as above>), built in one buffer.
std::string json_answer_script(std::uint32_t id, std::string_view json_text);

// Texts longer than this are handed to JSON.parse when they are objects or
// arrays: the engine parses JSON faster than script literals.
inline constexpr std::size_t kPlainLiteralLimit = 10240;
// JSON.parse('...') forms must stay below the engine's string length limit.
inline constexpr std::size_t kParseFormLimit = (std::size_t{1} << 30) - 2;

// A JSON array of the byte values: the message transport's form of raw bytes.
std::string bytes_as_json_array(std::string_view bytes);

}  // namespace bridge
