/*
 * Tests the event part of the bridge at three levels: the pure helpers (the name rule, target
 * JSON, target matching and the id counter), the event commands driven through BuiltinFixture's
 * call together with the page scripts each command leaves behind, and the generated JavaScript run
 * in node. All fixture tests draw from the same next_event_id counter, so they compare ids with
 * one another rather than with fixed values. Listener state is tied to the page's current
 * document, which is why several tests commit a new document and then check that emits stop
 * reaching the old listeners.
 */
#include <gtest/gtest.h>

#include "bridge/modules/event_registry.h"
#include "bridge/modules/page_scripts.h"
#include "builtin_fixture.h"

namespace {

using namespace builtin_test;
using bridge::EventTarget;
using Kind = EventTarget::Kind;

// The empty name is accepted. Letters and digits of any script pass, including alphabetic marks
// such as the vowel sign and letter numbers, and so do ':', '/', '_' and '-'. Quotes, backslash,
// dot, space, tab, the line separator and combining accents are refused.
TEST(EventName, LettersAndDigitsOfAnyScriptAndFourMarks) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ns:event/part_1-2", true},
        {"halvex://drag-drop", true},
        {"事件1", true},
        {"\u0915\u093f", true},  // a Devanagari vowel sign: alphabetic though not a letter
        {"\u0661\u0662", true},  // Arabic-Indic digits
        {"\u216b", true},        // Roman numeral twelve, a letter number
        {"a.b", false},
        {"a b", false},
        {"a\"b", false},
        {"a'b", false},
        {"a\\b", false},
        {"a\u2028b", false},
        {"<script>", false},
        {"a\u0301", false},  // a combining accent is not alphabetic
        {"\xF0\x9F\x98\x80", false},
        {"tab\t", false},
    };
    // Streaming the name into the failure message shows which case broke.
    for (const auto& c : cases) EXPECT_EQ(bridge::is_valid_event_name(c.name), c.valid) << c.name;
}

// A target is read from an object with a kind and, for the labelled kinds, a label. App and Any
// need no label and are written without one. A labelled kind lacking its label, an unknown kind,
// or a bare string yields no target.
TEST(EventTargets, ReadAndWrittenAsTheirJson) {
    auto read = [](const char* text) { return bridge::read_event_target(json::parse(text)); };
    EXPECT_EQ(*read(R"({"kind":"AnyLabel","label":"main"})"), (EventTarget{Kind::AnyLabel, "main"}));
    EXPECT_EQ(*read(R"({"kind":"App"})"), (EventTarget{Kind::App, ""}));
    EXPECT_FALSE(read(R"({"kind":"Window"})"));
    EXPECT_FALSE(read(R"({"kind":"Tab","label":"x"})"));
    EXPECT_FALSE(read(R"("main")"));
    EXPECT_EQ(json::serialize(bridge::to_json({Kind::WebviewWindow, "main"})),
              R"({"kind":"WebviewWindow","label":"main"})");
    EXPECT_EQ(json::serialize(bridge::to_json({Kind::Any, ""})), R"({"kind":"Any"})");
}

// The cases imply the matching rule. Any on either side reaches everything, and App reaches only
// App and Any. AnyLabel matches every labelled kind with the same label. Window and Webview never
// reach each other, while WebviewWindow bridges them: an emit to WebviewWindow main reaches both a
// Window and a Webview listener labelled main. Different labels never match.
TEST(EventTargets, WhichListenersAnEmitToReaches) {
    const EventTarget any{Kind::Any, ""}, app{Kind::App, ""}, label{Kind::AnyLabel, "main"},
        window{Kind::Window, "main"}, webview{Kind::Webview, "main"}, both{Kind::WebviewWindow, "main"},
        other{Kind::Window, "other"}, other_label{Kind::AnyLabel, "other"};
    struct Case {
        EventTarget requested, listener;
        bool reaches;
    };
    const Case cases[] = {
        {any, window, true},
        {window, any, true},
        {app, any, true},
        {app, app, true},
        {app, label, false},
        {label, app, false},
        {window, window, true},
        {window, other, false},
        {label, window, true},
        {label, webview, true},
        {window, label, true},
        {label, other_label, false},
        {window, webview, false},
        {webview, window, false},
        {both, window, true},
        {both, webview, true},
        {window, both, true},
        {webview, both, true},
        {other_label, window, false},
    };
    // Printing both targets as JSON names the pair that failed.
    for (const auto& c : cases)
        EXPECT_EQ(bridge::target_reaches(c.requested, c.listener), c.reaches)
            << json::serialize(bridge::to_json(c.requested)) << " -> " << json::serialize(bridge::to_json(c.listener));
}

// Two draws in a row differ by exactly one, so ids are handed out in sequence from one counter.
TEST(EventIds, NeverReusedWithinTheProcess) {
    std::uint32_t a = bridge::next_event_id(), b = bridge::next_event_id();
    EXPECT_EQ(b, a + 1);
}

class EventModule : public BuiltinFixture {
protected:
    // Registers a listener through the command and returns its id. The defaults are target Any,
    // handler 77 and web view main.
    std::uint32_t listen(const std::string& event, json::value target = {{"kind", "Any"}}, std::uint32_t handler = 77,
                         const std::string& webview = "main") {
        auto reply = call("event|listen", {{"event", event}, {"target", target}, {"handler", handler}}, webview);
        EXPECT_TRUE(reply.ok) << reply.json;
        // Taking the page scripts here discards the store script the listen produced. A test's
        // later page_scripts calls therefore see only what its own emits or unlistens caused, as
        // the empty check after the listens in the emit test relies on.
        page_scripts(webview);
        return json::value_to<std::uint32_t>(reply.value());
    }
};

// Each of the four commands checks the event name and answers with the same kInvalidEventName
// text. The empty script list shows that a refused call changes nothing in the page.
TEST_F(EventModule, EveryCommandRefusesANameOutsideTheRule) {
    const std::string message(bridge::kInvalidEventName);
    json::value any{{"kind", "Any"}};
    EXPECT_EQ(call("event|listen", {{"event", "a.b"}, {"target", any}, {"handler", 1}}).error(), message);
    EXPECT_EQ(call("event|unlisten", {{"event", "a b"}, {"eventId", 1}}).error(), message);
    EXPECT_EQ(call("event|emit", {{"event", "a'b"}}).error(), message);
    EXPECT_EQ(call("event|emit_to", {{"target", any}, {"event", "a\u2028b"}}).error(), message);
    EXPECT_TRUE(page_scripts().empty());
}

// A missing key, an unknown target kind and a negative eventId each produce the bridge's
// argument-error wording, which names the command and the offending key.
TEST_F(EventModule, ArgumentErrorsUseTheBridgeTexts) {
    EXPECT_EQ(call("event|listen", {{"event", "x"}, {"handler", 1}}).error(),
              "command listen missing required key target");
    EXPECT_EQ(call("event|listen", {{"event", "x"}, {"target", {{"kind", "Nowhere"}}}, {"handler", 1}}).error(),
              "invalid args `target` for command `listen`: unknown event target kind \"Nowhere\"");
    EXPECT_EQ(call("event|unlisten", {{"event", "x"}, {"eventId", -1}}).error(),
              "invalid args `eventId` for command `unlisten`: expected an unsigned 32-bit integer, found an integer");
}

// The single store script carries the quoted name, the target and handler id, and the new listener
// id between commas. The second listen gets id+1, so the next draw is id+2, which shows that each
// listen consumes exactly one id.
TEST_F(EventModule, ListenGivesFreshIdsAndRecordsEachInThePage) {
    auto a = call("event|listen",
                  {{"event", "事件1"}, {"target", {{"kind", "AnyLabel"}, {"label", "main"}}}, {"handler", 5}});
    auto scripts = page_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    std::uint32_t id = json::value_to<std::uint32_t>(a.value());
    EXPECT_NE(scripts[0].find("\"事件1\""), std::string::npos);
    EXPECT_NE(scripts[0].find(R"({ target: {"kind":"AnyLabel","label":"main"}, handlerId: 5 })"), std::string::npos);
    EXPECT_NE(scripts[0].find(", " + std::to_string(id) + ", "), std::string::npos);
    EXPECT_GT(listen("事件1"), id);
    EXPECT_EQ(bridge::next_event_id(), id + 2);
}

// Only listeners of the emitted name appear in the delivery script, in registration order. An emit
// of a name nobody listens to evaluates nothing, and the command itself answers null.
TEST_F(EventModule, EmitReachesEveryListenerOfTheNameAndNothingElse) {
    auto first = listen("x");
    auto second = listen("x", {{"kind", "Window"}, {"label", "main"}});
    listen("y");
    ASSERT_TRUE(call("event|emit", {{"event", "nobody"}, {"payload", 1}}).ok);
    EXPECT_TRUE(page_scripts().empty());

    EXPECT_EQ(call("event|emit", {{"event", "x"}, {"payload", {{"n", 1}}}}).json, "null");
    auto scripts = page_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0],
              "(function () { const fn = window[\"__internal_unstable_listeners_function_id__\"]; "
              "fn && fn({event: \"x\", payload: {\"n\":1}}, [" +
                  std::to_string(first) + "," + std::to_string(second) + "]) })()");

    // Without a payload the listeners get null.
    call("event|emit", {{"event", "y"}});
    EXPECT_NE(page_scripts().at(0).find("payload: null}"), std::string::npos);
}

// Unlisten sends no script and the host just forgets the id. The next emit then names only the
// second listener, and once both are gone, emits produce nothing.
TEST_F(EventModule, UnlistenRemovesOnlyThatListener) {
    auto first = listen("x");
    auto second = listen("x");
    EXPECT_EQ(call("event|unlisten", {{"event", "x"}, {"eventId", first}}).json, "null");
    EXPECT_TRUE(page_scripts().empty()) << "the page has already dropped its handler";
    call("event|emit", {{"event", "x"}});
    EXPECT_NE(page_scripts().at(0).find("[" + std::to_string(second) + "]"), std::string::npos);
    call("event|unlisten", {{"event", "x"}, {"eventId", second}});
    call("event|emit", {{"event", "x"}});
    EXPECT_TRUE(page_scripts().empty());
}

// Unlike emit, emit_to sends a delivery script even when its target matches no listener; that
// script carries an empty id list.
TEST_F(EventModule, EmitToPicksListenersByTargetAndRunsEvenForNone) {
    auto any = listen("x");
    auto window = listen("x", {{"kind", "Window"}, {"label", "main"}});
    auto app_listener = listen("x", {{"kind", "App"}});
    // Returns the id list of the single delivery script, taken from its last '[' to its last ']',
    // since the list is the script's final argument. Any other number of scripts becomes the
    // marker text instead.
    auto ids = [&](json::value target) {
        call("event|emit_to", {{"target", target}, {"event", "x"}, {"payload", nullptr}});
        auto scripts = page_scripts();
        if (scripts.size() != 1) return std::string("(no delivery)");
        auto open = scripts[0].rfind('[');
        return scripts[0].substr(open, scripts[0].rfind(']') - open + 1);
    };
    auto list = [](std::initializer_list<std::uint32_t> v) {
        std::string s = "[";
        for (auto id : v) s += (s.size() > 1 ? "," : "") + std::to_string(id);
        return s + "]";
    };
    EXPECT_EQ(ids({{"kind", "AnyLabel"}, {"label", "main"}}), list({any, window}));
    // Webview main misses the Window listener labelled main, because those two kinds never reach
    // each other.
    EXPECT_EQ(ids({{"kind", "Webview"}, {"label", "main"}}), list({any}));
    // App reaches the Any listener and the App listener but not the Window one.
    EXPECT_EQ(ids({{"kind", "App"}}), list({any, app_listener}));
    EXPECT_EQ(ids({{"kind", "Any"}}), list({any, window, app_listener}));
    call("event|unlisten", {{"event", "x"}, {"eventId", any}});
    // With the Any listener gone nothing matches Webview other, yet a script with an empty list is
    // still sent.
    EXPECT_EQ(ids({{"kind", "Webview"}, {"label", "other"}}), "[]");
}

// Committing a new document for main drops the listeners of the earlier page. Only listens made
// afterwards receive emits.
TEST_F(EventModule, ANewDocumentDropsTheOldPagesListeners) {
    listen("x");
    bridge->document_committed("main", kLocalUrl);
    call("event|emit", {{"event", "x"}});
    EXPECT_TRUE(page_scripts().empty());
    auto fresh = listen("x");
    call("event|emit", {{"event", "x"}});
    EXPECT_NE(page_scripts().at(0).find("[" + std::to_string(fresh) + "]"), std::string::npos);
}

// Entries are keyed by web view label plus a number. An add whose number is lower than the one
// current for that label is ignored (id 2 under 1, after 2). A higher number replaces the earlier
// entries (id 4 under 3 leaves only 4). document_changed clears the label's listeners whether its
// number is higher (4 after 3) or lower (0 after 1), and other labels are unaffected.
TEST(EventRegistry, KeepsOnlyTheCurrentDocumentsListeners) {
    bridge::EventRegistry registry;
    registry.add({"main", 2}, "x", 1, {});
    registry.add({"main", 1}, "x", 2, {});  // from a page already replaced
    registry.add({"side", 1}, "x", 3, {});
    EXPECT_EQ(registry.ids("main", "x"), std::vector<std::uint32_t>{1});
    registry.add({"main", 3}, "x", 4, {});
    EXPECT_EQ(registry.ids("main", "x"), std::vector<std::uint32_t>{4});
    registry.document_changed("side", 0);  // the web view went away
    EXPECT_TRUE(registry.ids("side", "x").empty());
    registry.document_changed("main", 4);
    EXPECT_TRUE(registry.ids("main", "x").empty());
}

// A page at the remote URL is refused both listen and emit by the ACL, with the plugin-prefixed
// command name in the message. Its refused listen leaves no listener for the local page committed
// afterwards.
TEST_F(EventModule, TheRemotePageIsRefusedAndRegistersNothing) {
    bridge->document_committed("main", kRemoteUrl);
    auto reply =
        call("event|listen", {{"event", "x"}, {"target", {{"kind", "Any"}}}, {"handler", 1}}, "main", kRemoteUrl);
    EXPECT_EQ(reply.error(), "Command plugin:event|listen not allowed by ACL");
    EXPECT_EQ(call("event|emit", {{"event", "x"}}, "main", kRemoteUrl).error(),
              "Command plugin:event|emit not allowed by ACL");
    bridge->document_committed("main", kLocalUrl);
    call("event|emit", {{"event", "x"}});
    EXPECT_TRUE(page_scripts().empty());
}

// The store script, the dispatch function and the event internals object
// together, in a JavaScript engine.
TEST_F(EventModule, PageScriptsDeliverToTheStoreAndSkipDroppedHandlers) {
    // The program stubs the window internals with a runCallback that records each call, or "warn"
    // plus the handler once it is unregistered. It then loads the dispatch function, the internals
    // object and both store scripts, unregisters the second listener, and delivers to id, other
    // and 999.
    auto id = listen("事件1", {{"kind", "Any"}}, 41);
    auto other = listen("事件1", {{"kind", "Any"}}, 42);
    std::string store = bridge::store_listener_script("事件1", id, {Kind::Any, ""}, 41) + ";\n" +
                        bridge::store_listener_script("事件1", other, {Kind::Any, ""}, 42);
    std::string deliver = bridge::deliver_event_script("事件1", R"({"__proto__":{"x":1}})", {id, other, 999});
    std::string program = R"(
globalThis.window = globalThis;
const calls = [];
const handlers = new Map([[41, true], [42, true]]);
window.__HALVEX_INTERNALS__ = {
  runCallback(h, data) { calls.push(handlers.has(h) ? [h, JSON.stringify(data), Object.keys(data.payload)] : "warn " + h); },
  unregisterCallback(h) { handlers.delete(h); },
};
)" + std::string(bridge::event_dispatch_script()) +
                          "\n(function () { " + std::string(bridge::event_internals_script()) + " })();\n" + store +
                          ";\n" + R"(
const entry = Object.getOwnPropertyDescriptor(window.__internal_unstable_listeners_object_id__["事件1"], )" +
                          std::to_string(id) + R"();
console.log(JSON.stringify(entry.value), entry.configurable, entry.enumerable);
window.__HALVEX_EVENT_INTERNALS__.unregisterListener("事件1", )" +
                          std::to_string(other) + ");\n" + deliver + ";\nconsole.log(JSON.stringify(calls));\n";
    auto out = bridge_test::run_node(program);
    // Without node the JavaScript half cannot run, so the test is skipped rather than failed.
    if (!out) GTEST_SKIP() << "node is not installed";
    // The stored entry holds the target and handler and is configurable but not enumerable.
    // Handler 41 receives the payload with "__proto__" kept as an own key, together with the
    // listener id. Handler 42, unregistered beforehand, reaches only the warning branch, and 999,
    // never stored, leaves no trace.
    EXPECT_EQ(*out, R"({"target":{"kind":"Any"},"handlerId":41} true false
[[41,"{\"event\":\"事件1\",\"payload\":{\"__proto__\":{\"x\":1}},\"id\":)" +
                        std::to_string(id) + R"(}",["__proto__"]],"warn 42"]
)");
}

}  // namespace
