/*
 * Tests the posted-message transport. parse_posted_message turns page text into a command, ids, a
 * payload, headers and a key. The bridge answers by queueing scripts that call the page's
 * runCallback. The parse tests run alone, while the transport tests use the fixture, post as web
 * view main and read the evaluated scripts after the main loop runs. They cover ACL refusals,
 * wrong keys, answers for replaced documents or removed web views, and answers batched into one
 * script that is checked in node.
 */
#include <gtest/gtest.h>

#include "bridge/posted_message.h"
#include "bridge_fixture.h"

namespace {

using namespace bridge_test;
namespace json = bridge::json;

// Builds a full valid message for echo, with callback 11 and error 12. A member in extra replaces
// the one of the same name, so a case can change one field and keep the rest valid.
std::string message(const std::string& key, json::object extra = {}) {
    json::object m{{"cmd", "plugin:test|echo"},
                   {"callback", 11},
                   {"error", 12},
                   {"payload", {{"a", 1}}},
                   {"options", {{"headers", {{"X-One", "1"}}}, {"customProtocolIpcBlocked", true}}},
                   {std::string(bridge::names::kInvokeKeyField), key}};
    for (auto& [k, v] : extra) m[k] = v;
    return json::serialize(m);
}

TEST(PostedMessage, ReadsEveryMember) {
    auto m = bridge::parse_posted_message(message("the-key"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->command, "plugin:test|echo");
    EXPECT_EQ(m->callback, 11u);
    EXPECT_EQ(m->error, 12u);
    EXPECT_EQ(m->payload, (json::value{{"a", 1}}));
    // Header lookup ignores case: the message sent X-One.
    EXPECT_EQ(m->headers.get("x-one"), "1");
    EXPECT_TRUE(m->custom_protocol_ipc_blocked);
    EXPECT_EQ(m->invoke_key, "the-key");

    // The largest unsigned 32-bit error id is accepted. An absent payload, or absent options, read
    // as null, no headers and an unblocked flag.
    auto minimal =
        bridge::parse_posted_message(R"({"cmd":"c","callback":0,"error":4294967295,"__HALVEX_INVOKE_KEY__":"k"})");
    ASSERT_TRUE(minimal);
    EXPECT_TRUE(minimal->payload.is_null());
    EXPECT_TRUE(minimal->headers.empty());
    EXPECT_FALSE(minimal->custom_protocol_ipc_blocked);
}

TEST(PostedMessage, Failures) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"not JSON", "{", ""},
        {"not an object", "[1]", "invalid type: expected a message object, found an array"},
        {"no cmd", R"({"callback":1,"error":2,"__HALVEX_INVOKE_KEY__":"k"})", "missing field `cmd`"},
        {"cmd not text", message("k", {{"cmd", 5}}), "invalid type for `cmd`: expected a string, found an integer"},
        {"callback negative", message("k", {{"callback", -1}}),
         "invalid type for `callback`: expected an unsigned 32-bit integer, found an integer"},
        {"error too large", message("k", {{"error", 4294967296}}),
         "invalid type for `error`: expected an unsigned 32-bit integer, found an integer"},
        {"error fractional", message("k", {{"error", 1.5}}),
         "invalid type for `error`: expected an unsigned 32-bit integer, found a number"},
        {"no key", R"({"cmd":"c","callback":1,"error":2})", "missing field `__HALVEX_INVOKE_KEY__`"},
        {"header name", message("k", {{"options", {{"headers", {{"Bad Name", "v"}}}}}}),
         "invalid header `Bad Name` `v`"},
        {"header value", message("k", {{"options", {{"headers", {{"X", "a\r\nb"}}}}}}), "invalid header `X` `a\r\nb`"},
        {"header not text", message("k", {{"options", {{"headers", {{"X", 1}}}}}}),
         "invalid type for `options.headers.X`: expected a string, found an integer"},
    };
    for (const auto& c : cases) {
        auto m = bridge::parse_posted_message(c.text);
        ASSERT_FALSE(m) << c.what;
        // An empty expected error only asserts the failure, so the message for malformed JSON is
        // not pinned.
        if (!c.error.empty()) {
            EXPECT_EQ(m.error().message, c.error) << c.what;
        }
    }
}

class MessageTransport : public BridgeFixture {
protected:
    void post(const std::string& text) { bridge->handle_posted_message("main", text); }
};

TEST_F(MessageTransport, AnswersByEvaluatingRunCallback) {
    // A success goes to callback id 11 with the payload as JSON. Byte answers become a JSON array
    // of byte values. A refusal goes to error id 12, with the message as a JSON string.
    post(message(key_text()));
    EXPECT_EQ(evaluated(), std::vector<std::string>{"window.__HALVEX_INTERNALS__.runCallback(11, {\"a\":1})"});

    post(message(key_text(), {{"cmd", "plugin:test|bytes"}}));
    EXPECT_EQ(evaluated(), std::vector<std::string>{"window.__HALVEX_INTERNALS__.runCallback(11, [1,2,255])"});

    post(message(key_text(), {{"cmd", "plugin:window|close"}}));
    EXPECT_EQ(evaluated(),
              std::vector<std::string>{
                  "window.__HALVEX_INTERNALS__.runCallback(12, \"Command plugin:window|close not allowed by ACL\")"});
}

TEST_F(MessageTransport, ParseFailureGoesToTheConsoleOnly) {
    // With the callback id unreadable there is no id to answer, so the page gets only a console
    // error.
    post(message(key_text(), {{"callback", "x"}}));
    EXPECT_EQ(
        evaluated(),
        std::vector<std::string>{
            "console.error(\"invalid type for `callback`: expected an unsigned 32-bit integer, found a string\")"});
}

TEST_F(MessageTransport, SenderIsTheCommittedDocument) {
    // Committing a remote URL makes the same post refused, because echo is granted to local pages
    // only.
    bridge->document_committed("main", kRemoteUrl);
    post(message(key_text()));
    auto scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0],
              "window.__HALVEX_INTERNALS__.runCallback(12, \"Command plugin:test|echo not allowed by ACL\")");

    // The refusal a remote page gets carries no key.
    post(message(key_text(), {{"cmd", "plugin:notification|notify"}}));
    scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].find(key_text()), std::string::npos);
}

TEST_F(MessageTransport, WrongKeyGetsNothing) {
    // Uses a key drawn from other fill bytes. No script reaches the page, and the one diagnostic
    // line does not contain the real key.
    post(message(fixed_key(1).text()));
    EXPECT_TRUE(evaluated().empty());
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].find(key_text()), std::string::npos);
}

TEST_F(MessageTransport, AnswerForAReplacedDocumentOrGoneWebViewIsDropped) {
    post(message(key_text(), {{"cmd", "plugin:test|later"}}));
    post(message(key_text(), {{"cmd", "plugin:test|later"}}));
    ASSERT_EQ(pending.size(), 2u);
    bridge->document_committed("main", kLocalUrl);  // a reload
    // The reload committed the same URL, yet the earlier answer is dropped: an answer is tied to
    // the document commit, not to its address.
    pending[0].ok(1);
    EXPECT_TRUE(evaluated().empty());

    // After detach, a pending answer is dropped, and new posts for that label are ignored too.
    bridge->detach("main");
    pending[1].ok(2);
    EXPECT_TRUE(evaluated().empty());
    post(message(key_text()));  // no such web view any more: ignored
    EXPECT_TRUE(evaluated().empty());
}

TEST_F(MessageTransport, AnswersQueuedTogetherRunAsOneEvaluationInOrder) {
    for (int i = 0; i < 3; ++i) post(message(key_text(), {{"cmd", "plugin:test|later"}}));
    // All three answers are queued before the main loop runs, so they reach the page as one
    // script.
    for (int i = 0; i < 3; ++i) pending[static_cast<std::size_t>(i)].ok(i);
    auto scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);
    // The stub runCallback throws on the value 1, and uncaught errors are collected. The 10 ms
    // timeout gives any deferred error time to be recorded before the list is printed.
    auto out = run_node(
        "const got = [];\n"
        "globalThis.window = { __HALVEX_INTERNALS__: { runCallback(id, v) {\n"
        "  got.push(v); if (v === 1) throw new Error('page handler failed'); } } };\n"
        "process.on('uncaughtException', (e) => got.push(e.message));\n" +
        scripts[0] + "\nsetTimeout(() => console.log(JSON.stringify(got)), 10);\n");
    if (!out) GTEST_SKIP() << "node is not installed";
    // A throwing callback does not stop the ones after it, and still surfaces.
    EXPECT_EQ(*out, "[0,1,2,\"page handler failed\"]\n");
}

}  // namespace

namespace {

TEST(Bridge, ModulesHearTheirInstallHookOnceWithTheApp) {
    fakes::App app;
    std::vector<platform::App*> heard;
    bridge::Module m("hooked");
    m.on_install([&](platform::App& a) { heard.push_back(&a); });
    // Constructing the bridge alone calls each install hook with the app it was given; a null
    // diagnostics sink is passed here.
    bridge::Bridge b(app, bridge_test::fixed_key(3), {m}, bridge::PermissionSet::shell(), nullptr);
    EXPECT_EQ(heard, std::vector<platform::App*>{&app});
}

}  // namespace
