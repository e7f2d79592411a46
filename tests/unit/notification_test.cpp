/*
 * Tests for the notification plugin at two levels: the parsers and mappers on their own, and the
 * module driven end to end through a real bridge dispatcher. The free-function tests pass JSON
 * text to read_options, read_action_types and check_notification_ids, and compare results and
 * error messages exactly. They also check how notify_call and button_of convert between a Delivery
 * and a desktop notification server call. The NotificationModule fixture puts a recording
 * FakeNotifier behind NotificationState, runs waiting work inline and attaches a bridge to a view.
 * Its call helper posts one invoke message and returns the scripts the page was asked to evaluate,
 * so each test checks those scripts together with what the notifier recorded.
 */
#include <gtest/gtest.h>

#include "bridge_fixture.h"
#include "notification/desktop_notifier.h"
#include "notification/notification_module.h"
#include "notification/options.h"

namespace {

using namespace bridge_test;
namespace json = bridge::json;
using notification::DeliveryAnswer;

// Wraps json::parse so test payloads can be written inline as raw string literals.
json::value parse(std::string_view text) { return json::parse(text); }

// The echo repeats every known key in a fixed order, with defaults filled in. The unknown key is
// dropped from it, and a missing id is taken from the supplier lambda.
TEST(NotificationOptions, EchoCarriesEveryKeyInOrderWithDefaults) {
    // The second argument is only asked for an id when the payload has none; here its 42 shows up
    // as "id":42 in the echo.
    auto read = notification::read_options(parse(R"({"title": "", "body": "b", "unknown": 1, "when": 5})"),
                                           [] { return 42; });
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(json::serialize(read->echo),
              R"({"id":42,"channelId":null,"title":"","body":"b","schedule":null,"largeBody":null,"summary":null,)"
              R"("actionTypeId":null,"group":null,"groupSummary":false,"sound":null,"inboxLines":[],"icon":null,)"
              R"("largeIcon":null,"iconColor":null,"attachments":[],"extra":{},"ongoing":false,"autoCancel":false,)"
              R"("silent":false,"when":5,"usesChronometer":false,"chronometerCountDown":false})");
    EXPECT_EQ(read->title, "");  // an empty title stays empty
    EXPECT_EQ(read->body, "b");

    // With no keys at all the id comes wholly from the supplier, even a negative one such as -7.
    // The title and sound are absent rather than empty, while the body defaults to an empty
    // string.
    auto empty = notification::read_options(parse("{}"), [] { return -7; });
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->id, -7);
    EXPECT_FALSE(empty->title);
    EXPECT_EQ(empty->body, "");
    EXPECT_FALSE(empty->sound);
}

// Covers both ends of the signed 32-bit id range, nulls where they are allowed, each of the three
// schedule kinds, nested values under extra, and an attachment with an absolute URL.
TEST(NotificationOptions, AcceptsEveryShapeTheAdapterBuilds) {
    for (const char* good : {
             R"({"id": -2147483648})",
             R"({"id": 2147483647, "title": null, "sound": "bell"})",
             R"({"schedule": {"at": {"date": "2026-12-16T10:00:00.000Z", "repeating": false, "allowWhileIdle": false}}})",
             R"({"schedule": {"interval": {"interval": {"hour": 9, "minute": 30}, "allowWhileIdle": true}}})",
             R"({"schedule": {"every": {"interval": "twoWeeks", "count": 3, "allowWhileIdle": false}}})",
             R"({"schedule": null, "when": null, "inboxLines": ["a", "b"], "extra": {"k": [1, {"x": null}]}})",
             R"({"attachments": [{"id": "a", "url": "https://example.com/x.png"}]})",
         }) {
        // Only acceptance is checked, so the supplied id does not matter; on failure the payload
        // and its message are printed.
        auto read = notification::read_options(parse(good), [] { return 0; });
        EXPECT_TRUE(read) << good << ": " << (read ? "" : read.error().message);
    }
}

// Each message starts with the key path, including array indexes and nested schedule keys, then
// gives the reason. The comparison is exact, so this wording is part of the behaviour under test.
TEST(NotificationOptions, RefusesWrongTypesNamingTheKey) {
    struct Case {
        const char* options;
        const char* reason;
    } cases[] = {
        {R"({"id": 2147483648})", R"("id": outside the signed 32-bit range)"},
        {R"({"id": "1"})", R"("id": expected an integer, found a string)"},
        {R"({"title": 5})", R"("title": expected a string or null, found an integer)"},
        {R"({"groupSummary": null})", R"("groupSummary": expected a boolean, found null)"},
        {R"({"when": -1})", R"("when": must not be negative)"},
        {R"({"inboxLines": ["a", 1]})", R"("inboxLines[1]": expected a string, found an integer)"},
        {R"({"extra": []})", R"("extra": expected an object, found an array)"},
        {R"({"attachments": [{"id": "a", "url": "not a url"}]})", R"("attachments[0].url": expected an absolute URL)"},
        {R"({"attachments": [{"id": "a"}]})", R"("attachments[0]": missing "url")"},
        {R"({"schedule": {"at": {}}})", R"("schedule.at": missing "date")"},
        {R"({"schedule": {"every": {"interval": "fortnight", "count": 1}}})",
         R"("schedule.every.interval": expected one of year, month, twoWeeks, week, day, hour, minute, second)"},
        {R"({"schedule": {"at": {"date": "d"}, "every": {}}})",
         R"("schedule": expected exactly one of "at", "interval", "every")"},
        {R"({"schedule": {"soon": {}}})", R"("schedule": unknown schedule "soon", expected "at", "interval" or "every")"},
        {R"([])", R"("options": expected an object, found an array)"},
    };
    // Every case must fail, and its message must match character for character.
    for (const auto& c : cases) {
        auto read = notification::read_options(parse(c.options), [] { return 0; });
        ASSERT_FALSE(read) << c.options;
        EXPECT_EQ(read.error().message, c.reason) << c.options;
    }
}

// A type may omit its actions, which gives an empty list, and an action's input flag is optional.
// Refusals name paths below "types[i]", and the top level must be an array.
TEST(NotificationActionTypes, ReadAndRefuse) {
    auto types = notification::read_action_types(parse(
        R"([{"id": "t", "actions": [{"id": "a1", "title": "T1", "input": true}, {"id": "a2", "title": "T2"}]},)"
        R"( {"id": "empty"}])"));
    ASSERT_TRUE(types) << types.error().message;
    ASSERT_EQ(types->size(), 2u);
    EXPECT_EQ((*types)[0].actions.size(), 2u);
    EXPECT_EQ((*types)[0].actions[1].id, "a2");
    EXPECT_TRUE((*types)[1].actions.empty());

    // Each bad list must be refused with a message that names the failing path.
    for (auto [text, reason] : std::initializer_list<std::pair<const char*, const char*>>{
             {R"([{"actions": []}])", R"("types[0]": missing "id")"},
             {R"([{"id": "t", "actions": [{"id": "a"}]}])", R"("types[0].actions[0]": missing "title")"},
             {R"([{"id": "t", "customDismissAction": "yes"}])",
              R"("types[0].customDismissAction": expected a boolean, found a string)"},
             {R"({})", R"("types": expected an array of action types, found an object)"},
         }) {
        auto bad = notification::read_action_types(parse(text));
        ASSERT_FALSE(bad) << text;
        EXPECT_EQ(bad.error().message, reason);
    }
}

// Accepts a null pointer (no list given) and an array whose items are either objects with an
// integer id or one-element arrays. String ids, two-element arrays, bare numbers and a top-level
// object are refused.
TEST(NotificationIds, ShapesOfRemoveActive) {
    json::value ok = parse(R"([{"id": 1}, [2]])");
    EXPECT_TRUE(notification::check_notification_ids(nullptr));
    EXPECT_TRUE(notification::check_notification_ids(&ok));
    for (const char* bad : {R"([{"id": "1"}])", R"([[1, 2]])", R"([3])", R"({"id": 1})"}) {
        json::value v = parse(bad);
        EXPECT_FALSE(notification::check_notification_ids(&v)) << bad;
    }
}

// The set passed as the second argument lists the server's capabilities. The body is escaped as
// markup only when "body-markup" is among them, and buttons appear only when "actions" is present
// and the delivery is waiting.
TEST(NotifyCall, MapsTheDeliveryOntoTheDesktopServer) {
    // This delivery is waiting, has two buttons and no sound, and its body holds all three
    // characters that markup escaping must replace.
    notification::Delivery d{"Title", "a < b & c > d", std::nullopt, {{"a1", "T1"}, {"a2", "T2"}}, true};
    const std::set<std::string> full = {"actions", "body", "body-markup"};
    auto call = notification::notify_call(d, full, "Halvex坐席工作台", "com.tessaly.corvane-seat");
    EXPECT_EQ(call.app_name, "Halvex坐席工作台");
    EXPECT_EQ(call.summary, "Title");
    EXPECT_EQ(call.body, "a &lt; b &amp; c &gt; d");
    // Actions form a flat list of key and label pairs: "default" with an empty label, then
    // "action-N" with each button title. Trace: two buttons give action-0/T1 and action-1/T2,
    // where N is the button's index.
    EXPECT_EQ(call.actions, (std::vector<std::string>{"default", "", "action-0", "T1", "action-1", "T2"}));
    using Hint = std::pair<std::string, std::variant<std::string, bool>>;
    // The desktop-entry hint carries the fourth argument. An absent sound also ends the hints with
    // suppress-sound set to true.
    EXPECT_EQ(call.hints, (std::vector<Hint>{{"desktop-entry", std::string("com.tessaly.corvane-seat")},
                                             {"suppress-sound", true}}));

    // Plain-text servers get the text as is; no buttons without "actions"
    // or outside waiting mode.
    auto plain = notification::notify_call(d, {"body"}, "n", "e");
    EXPECT_EQ(plain.body, "a < b & c > d");
    EXPECT_TRUE(plain.actions.empty());
    d.waiting = false;
    EXPECT_TRUE(notification::notify_call(d, full, "n", "e").actions.empty());

    // The sound hint is always last. An empty name suppresses sound, the platform's default sound
    // name maps to a freedesktop sound name, and any other name passes through unchanged.
    struct Sound {
        std::optional<std::string> given;
        Hint hint;
    } sounds[] = {
        {"", {"suppress-sound", true}},
        {"NSUserNotificationDefaultSoundName", {"sound-name", std::string("message-new-instant")}},
        {"bell", {"sound-name", std::string("bell")}},
    };
    for (const auto& s : sounds) {
        d.sound = s.given;
        EXPECT_EQ(notification::notify_call(d, full, "n", "e").hints.back(), s.hint) << *s.given;
    }

    // button_of turns "action-N" back into index N. It refuses the default key, a missing or
    // non-numeric index, trailing characters and any other key.
    EXPECT_EQ(notification::button_of("action-1"), 1u);
    for (const char* key : {"default", "action-", "action-x", "action-1x", "other"})
        EXPECT_FALSE(notification::button_of(key)) << key;
}

// The module behind the real dispatcher, with a notifier that records.
class FakeNotifier final : public notification::Notifier {
public:
    // Records each delivery and returns whatever answer the test set beforehand.
    DeliveryAnswer deliver(const notification::Delivery& d) override {
        deliveries.push_back(d);
        return answer;
    }
    std::vector<notification::Delivery> deliveries;
    DeliveryAnswer answer;
};

// Each test gets a fresh bridge, state and notifier, so recorded deliveries and registered
// listeners never carry over between tests.
class NotificationModule : public BridgeFixture {
protected:
    NotificationModule() {
        // The name given here becomes the title of any notification whose options carry no title.
        state = std::make_shared<notification::NotificationState>(notifier, "Halvex坐席工作台");
        // Runs waiting work at once, so the notifier's answer and any event it causes come back
        // within the same call.
        state->set_waiting_runner([](std::function<void()> run) { run(); });
        // The bridge uses key 7 and holds this one module with shell permissions. Messages below
        // must carry the same key in their invoke field.
        bridge = std::make_unique<bridge::Bridge>(app, fixed_key(7), std::vector<bridge::Module>{notification::module(state)},
                                                  bridge::PermissionSet::shell());
        bridge->attach(*view, "main");
        // Attaches the view as "main" and commits a document at the local URL, the state in which
        // the posted messages below are handled.
        bridge->document_committed("main", kLocalUrl);
    }

    // The page's view of one call: what its callbacks received.
    std::vector<std::string> call(const std::string& command, json::value payload) {
        // Shaped like a page invoke: the command gets the "plugin:notification|" prefix, callback
        // 1 receives success, callback 2 receives errors, and the key goes under the bridge's own
        // field name.
        bridge->handle_posted_message(
            "main", json::serialize(json::object{{"cmd", "plugin:notification|" + command},
                                                 {"callback", 1},
                                                 {"error", 2},
                                                 {"payload", payload},
                                                 {std::string(bridge::names::kInvokeKeyField), fixed_key(7).text()}}));
        // Returns every script queued for the page by this one message.
        return evaluated();
    }

    // Shared with state, so tests can read deliveries and set the next answer between calls.
    std::shared_ptr<FakeNotifier> notifier = std::make_shared<FakeNotifier>();
    std::shared_ptr<notification::NotificationState> state;
};

// The exact script the page runs when a command succeeds with a null result.
const std::string kOk = "window.__HALVEX_INTERNALS__.runCallback(1, null)";
// The text is JSON-encoded, so quotes inside a message appear escaped, as in the "when" refusal
// below.
std::string error(const std::string& text) {
    return "window.__HALVEX_INTERNALS__.runCallback(2, " + json::serialize(json::value(text)) + ")";
}

// Without a listener, notify succeeds at once, the delivery is not waiting, and no buttons are
// attached even when the action type has actions. Empty options take the app name as the title,
// while an explicit empty title stays empty.
TEST_F(NotificationModule, NotifyWithoutListenerIsFireAndForget) {
    ASSERT_EQ(call("notify", {{"options", json::object{}}}), std::vector<std::string>{kOk});
    ASSERT_EQ(call("register_action_types", parse(R"({"types": [{"id": "t", "actions": [{"id": "a", "title": "A"}]}]})")),
              std::vector<std::string>{kOk});
    ASSERT_EQ(call("notify", {{"options", {{"title", ""}, {"actionTypeId", "t"}, {"body", "hi"}}}}),
              std::vector<std::string>{kOk});
    ASSERT_EQ(notifier->deliveries.size(), 2u);
    EXPECT_EQ(notifier->deliveries[0].title, "Halvex坐席工作台");
    EXPECT_FALSE(notifier->deliveries[0].waiting);
    EXPECT_EQ(notifier->deliveries[1].title, "");
    EXPECT_EQ(notifier->deliveries[1].body, "hi");
    EXPECT_TRUE(notifier->deliveries[1].buttons.empty()) << "no buttons without a listener";
}

// The handler string names channel 9. The notifier's answer becomes an actionPerformed event:
// button 1 gives the second action's id "a2", a click gives "tap", no answer gives no event, and
// button 7 of 2 gives no event.
TEST_F(NotificationModule, ListenerHearsTheActionAnswer) {
    ASSERT_EQ(call("register_listener", {{"event", "actionPerformed"}, {"handler", "__CHANNEL__:9"}}),
              std::vector<std::string>{kOk});
    call("register_action_types",
         parse(R"({"types": [{"id": "t", "actions": [{"id": "a1", "title": "T1"}, {"id": "a2", "title": "T2"}]}]})"));

    struct Case {
        DeliveryAnswer answer;
        const char* action_id;  // nullptr: no event
    } cases[] = {
        {{DeliveryAnswer::Kind::Button, 1}, "a2"},
        {{DeliveryAnswer::Kind::Click, 0}, "tap"},
        {{DeliveryAnswer::Kind::None, 0}, nullptr},
        {{DeliveryAnswer::Kind::Button, 7}, nullptr},
    };
    for (const auto& c : cases) {
        notifier->answer = c.answer;
        // Scripts queued together reach the page as one evaluation.
        std::string page;
        // Only the start of the event is matched, up to the notification id 5, so the rest of the
        // echoed options is not pinned here.
        for (const auto& script : call("notify", {{"options", {{"id", 5}, {"actionTypeId", "t"}}}})) page += script;
        EXPECT_NE(page.find(kOk), std::string::npos);
        ASSERT_EQ(notifier->deliveries.back().buttons.size(), 2u);
        EXPECT_TRUE(notifier->deliveries.back().waiting);
        std::string event = std::string("runCallback(9, { message: {\"actionId\":\"") + (c.action_id ? c.action_id : "") +
                            "\",\"inputValue\":null,\"notification\":{\"id\":5,";
        if (!c.action_id)
            EXPECT_EQ(page.find("runCallback(9"), std::string::npos) << page;
        else
            EXPECT_NE(page.find(event), std::string::npos) << page;
    }

    // Removing a stranger removes nothing; removing the listener ends the events.
    call("remove_listener", {{"event", "actionPerformed"}, {"channelId", 10}});
    // Removing channel 10 left channel 9 in place, so a click must still reach it.
    notifier->answer = {DeliveryAnswer::Kind::Click, 0};
    std::string page;
    for (const auto& script : call("notify", {{"options", json::object{}}})) page += script;
    EXPECT_NE(page.find("runCallback(9"), std::string::npos);
    call("remove_listener", {{"event", "actionPerformed"}, {"channelId", 9}});
    // With the listener gone, the call yields only the success script and the delivery is no
    // longer waiting.
    EXPECT_EQ(call("notify", {{"options", json::object{}}}), std::vector<std::string>{kOk});
    EXPECT_FALSE(notifier->deliveries.back().waiting);
}

// Permission is always reported as granted, and remove_active succeeds with or without a list.
// Parsing errors are wrapped in "invalid args `key` for command `name`: ...".
TEST_F(NotificationModule, SimpleAnswersAndRefusals) {
    EXPECT_EQ(call("request_permission", json::object{}),
              std::vector<std::string>{"window.__HALVEX_INTERNALS__.runCallback(1, \"granted\")"});
    EXPECT_EQ(call("is_permission_granted", json::object{}),
              std::vector<std::string>{"window.__HALVEX_INTERNALS__.runCallback(1, true)"});
    EXPECT_EQ(call("remove_active", parse(R"({"notifications": [{"id": 1}, [2]]})")), std::vector<std::string>{kOk});
    EXPECT_EQ(call("remove_active", json::object{}), std::vector<std::string>{kOk});

    EXPECT_EQ(call("notify", json::object{}), std::vector<std::string>{error("command notify missing required key options")});
    EXPECT_EQ(call("notify", {{"options", {{"when", -1}}}}),
              std::vector<std::string>{error("invalid args `options` for command `notify`: \"when\": must not be negative")});
    // A bad list leaves the table as it was.
    call("register_action_types", parse(R"({"types": [{"id": "t", "actions": [{"id": "a", "title": "A"}]}]})"));
    EXPECT_EQ(call("register_action_types", parse(R"({"types": [{"id": "t"}, {"actions": []}]})")),
              std::vector<std::string>{error(
                  "invalid args `types` for command `register_action_types`: \"types[1]\": missing \"id\"")});
    // Still the single action from the earlier good registration; the refused list replaced
    // nothing.
    EXPECT_EQ(state->actions_of("t").size(), 1u);
    // Each of these commands is refused with a single error-callback script whose text contains
    // "not".
    for (const char* unanswered : {"cancel", "get_pending", "get_active", "create_channel", "delete_channel",
                                   "list_channels", "batch", "show"}) {
        auto scripts = call(unanswered, json::object{});
        ASSERT_EQ(scripts.size(), 1u);
        EXPECT_NE(scripts[0].find("not"), std::string::npos) << scripts[0];
        EXPECT_EQ(scripts[0].rfind("window.__HALVEX_INTERNALS__.runCallback(2, ", 0), 0u) << scripts[0];
    }
    // None of these calls delivered anything, including the refused notify.
    EXPECT_TRUE(notifier->deliveries.empty());
}

}  // namespace
