/*
 * Tests channels opened by a command. Small messages are pushed as runCallback scripts, and larger
 * ones are parked under a data id and fetched through a scheme request. It also covers ids that
 * wrap and skip those in use, indexes shared across copies and threads, and parked data tied to
 * its document. The fixture opens channel 77 through a posted plugin:test|channel call and fetches
 * parked data with a POST carrying the id header.
 */
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "bridge_fixture.h"

namespace {

using namespace bridge_test;
namespace json = bridge::json;

class Channels : public BridgeFixture {
protected:
    // Opens channel 77 through a real call, as a module would.
    bridge::Channel open(std::string value = "__CHANNEL__:77") {
        std::string m = json::serialize(json::object{{"cmd", "plugin:test|channel"},
                                                     {"callback", 1},
                                                     {"error", 2},
                                                     {"payload", {{"onEvent", value}}},
                                                     {std::string(bridge::names::kInvokeKeyField), key_text()}});
        bridge->handle_posted_message("main", m);
        evaluated();
        // One call must yield exactly one channel.
        EXPECT_EQ(channels.size(), 1u);
        return channels.back();
    }

    bridge::SchemeResponse fetch(const std::string& data_id, std::optional<std::string> header_name = {}) {
        bridge::Headers headers{{"Content-Type", "application/json"},
                                {"Halvex-Invoke-Key", key_text()},
                                {"Origin", "https://anything.example"},
                                {"Halvex-Callback", "1"},
                                {"Halvex-Error", "2"}};
        // An empty data_id sends no id header at all, which the fetch reports as missing.
        if (!data_id.empty()) headers.add(header_name.value_or("Halvex-Channel-Id"), data_id);
        std::vector<bridge::SchemeResponse> got;
        bridge->handle_scheme_request(
            "main", {"POST", "/plugin%3A__HALVEX_CHANNEL__%7Cfetch", headers, [] { return std::string("null"); }},
            [&](bridge::SchemeResponse r) { got.push_back(std::move(r)); });
        // The response arrives through the main loop, so it is run before got is read.
        run_main_loop();
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? bridge::SchemeResponse{} : got[0];
    }
};

// A quoted string of n bytes in total, counting both quotes.
std::string json_of_size(std::size_t n) { return "\"" + std::string(n - 2, 'a') + "\""; }

// The script a parked message turns into: a fetch carrying the id header whose response is passed
// to runCallback with that message's index.
std::string fetch_script(std::uint32_t data_id, std::uint32_t index) {
    return "window.__HALVEX_INTERNALS__.invoke('plugin:__HALVEX_CHANNEL__|fetch', null, { headers: { "
           "'Halvex-Channel-Id': '" +
           std::to_string(data_id) +
           "' } }).then((response) => window.__HALVEX_INTERNALS__.runCallback(77, { message: response, index: " +
           std::to_string(index) + " })).catch(console.error)";
}

TEST_F(Channels, SmallMessagesArePushedLargeOnesParked) {
    auto channel = open();
    // 8191-byte JSON and 1023 bytes are pushed, 8192 and 1024 are parked, and parked data ids
    // count from 0 while indexes run through all five items.
    channel.send_json(json_of_size(8191));
    channel.send_json(json_of_size(8192));
    channel.send_bytes(std::string(1023, '\x01'));
    channel.send_bytes(std::string(1024, '\x02'));
    channel.close();
    auto scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);  // queued together: one evaluation
    const std::string& s = scripts[0];
    EXPECT_NE(s.find("runCallback(77, { message: " + json_of_size(8191) + ", index: 0 })"), std::string::npos);
    EXPECT_NE(s.find(fetch_script(0, 1)), std::string::npos);
    EXPECT_NE(s.find("runCallback(77, { message: new Uint8Array([1,1,"), std::string::npos);
    EXPECT_NE(s.find("]).buffer, index: 2 })"), std::string::npos);
    EXPECT_NE(s.find(fetch_script(1, 3)), std::string::npos);
    EXPECT_NE(s.find("runCallback(77, { end: true, index: 4 })"), std::string::npos);
    // Both parked entries stay until they are fetched.
    EXPECT_EQ(bridge->channels()->size(), 2u);

    auto json_entry = fetch("0");
    EXPECT_EQ(json_entry.headers.get("Halvex-Response"), "ok");
    EXPECT_EQ(json_entry.headers.get("Content-Type"), "application/json");
    EXPECT_EQ(json_entry.body, json_of_size(8192));
    // "+1" is read as data id 1.
    auto raw_entry = fetch("+1");
    EXPECT_EQ(raw_entry.headers.get("Content-Type"), "application/octet-stream");
    EXPECT_EQ(raw_entry.body, std::string(1024, '\x02'));
    // A fetch removes its entry, so a second fetch of id 0 finds nothing and the store ends empty.
    EXPECT_EQ(fetch("0").body, "\"data not found\"");  // each entry once
    EXPECT_EQ(bridge->channels()->size(), 0u);
}

TEST_F(Channels, FetchErrors) {
    EXPECT_EQ(fetch("").body, "\"missing channel id header\"");
    EXPECT_EQ(fetch("x").body, "\"invalid channel id header\"");
    EXPECT_EQ(fetch("12").body, "\"data not found\"");
    // The lowercase name is still found, so this fails only because id 3 is unknown.
    EXPECT_EQ(fetch("3", "halvex-channel-id").body, "\"data not found\"");  // header name in any case
}

TEST_F(Channels, ParkedDataBelongsToItsDocument) {
    auto channel = open();
    channel.send_json(json_of_size(9000));
    ASSERT_EQ(bridge->channels()->size(), 1u);
    // Committing another document drops the channel's parked data at once.
    bridge->document_committed("main", kRemoteUrl);  // the page moved on
    EXPECT_EQ(bridge->channels()->size(), 0u);
    EXPECT_EQ(fetch("0").body, "\"data not found\"");
    channel.send_json(json_of_size(9000));  // late sends for the old document are dropped at once
    EXPECT_EQ(bridge->channels()->size(), 0u);
    EXPECT_TRUE(evaluated().empty());
}

TEST_F(Channels, DataIdsSkipThoseInUseAndWrap) {
    auto channel = open();
    // Forcing the next data id to the top of the range shows both the wrap to 0 and the skip over
    // taken ids.
    bridge->channels()->set_next_id(UINT32_MAX);
    channel.send_bytes(std::string(2000, 'a'));  // id 2^32-1
    channel.send_bytes(std::string(2000, 'b'));  // wraps to 0
    bridge->channels()->set_next_id(UINT32_MAX);
    channel.send_bytes(std::string(2000, 'c'));  // 2^32-1 and 0 are taken: 1
    auto scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find(fetch_script(UINT32_MAX, 0)), std::string::npos);
    EXPECT_NE(scripts[0].find(fetch_script(0, 1)), std::string::npos);
    EXPECT_NE(scripts[0].find(fetch_script(1, 2)), std::string::npos);
    // Id 1 holds the third message, confirming the skip.
    EXPECT_EQ(fetch("1").body, std::string(2000, 'c'));
}

TEST_F(Channels, IndexesStayUniqueAcrossCopiesAndThreads) {
    auto channel = open();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([copy = channel] {
            for (int i = 0; i < 50; ++i) copy.send(json::value(i));
        });
    for (auto& t : threads) t.join();
    channel.close();
    auto scripts = evaluated();
    std::string all;
    for (auto& s : scripts) all += s;
    std::set<int> indexes;
    // Indexes are read back by their text from every pushed or fetch script.
    std::regex index_re("index: ([0-9]+) \\}");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), index_re); it != std::sregex_iterator(); ++it)
        indexes.insert(std::stoi((*it)[1]));
    EXPECT_EQ(indexes.size(), 201u);  // 200 messages and the end item
    EXPECT_EQ(*indexes.rbegin(), 200);
}

TEST_F(Channels, PushedMessagesEvaluateToTheSentValues) {
    auto channel = open();
    // A __proto__ member and a quote, then bytes 0, 128 and 255, are checked as evaluated values
    // in node.
    channel.send(json::value{{"__proto__", {{"x", 1}}}, {"q", "it's"}});
    channel.send_bytes(std::string("\x00\x80\xff", 3));
    channel.close();
    auto scripts = evaluated();
    ASSERT_EQ(scripts.size(), 1u);
    // node prints the channel id, the first message's own keys with __proto__ kept, its x, the
    // indexes, and whether the bytes arrive as an ArrayBuffer with the same values.
    auto out = run_node(
        "const got = [];\n"
        "globalThis.window = { __HALVEX_INTERNALS__: { runCallback(id, v) { got.push([id, v]); } } };\n" +
        scripts[0] +
        "\nconst [a, b, c] = got;\n"
        "console.log(JSON.stringify([a[0], Object.keys(a[1].message), a[1].message.__proto__.x,\n"
        "  a[1].index, b[1].message instanceof ArrayBuffer, [...new Uint8Array(b[1].message)], b[1].index,\n"
        "  c[1]]));\n");
    if (!out) GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(*out, R"([77,["__proto__","q"],1,0,true,[0,128,255],1,{"end":true,"index":2}])"
                    "\n");
}

TEST(ChannelArgument, ReadsTheIdOrReportsTheValue) {
    // The prefix followed by a decimal id from 0 to 4294967295 is accepted.
    EXPECT_EQ(bridge::read_channel_id(json::value("__CHANNEL__:42")).value(), 42u);
    EXPECT_EQ(bridge::read_channel_id(json::value("__CHANNEL__:4294967295")).value(), 4294967295u);
    struct Case {
        json::value value;
        const char* shown;
    };
    // A missing prefix, an empty, negative or too large id, trailing text and non-string values
    // are refused, and each message shows the value as text.
    const Case bad[] = {
        {json::value("42"), "42"},
        {json::value("__CHANNEL__:"), "__CHANNEL__:"},
        {json::value("__CHANNEL__:-1"), "__CHANNEL__:-1"},
        {json::value("__CHANNEL__:4294967296"), "__CHANNEL__:4294967296"},
        {json::value("__CHANNEL__:1x"), "__CHANNEL__:1x"},
        {json::value(42), "42"},
        {json::value(nullptr), "null"},
    };
    for (const auto& c : bad) {
        auto r = bridge::read_channel_id(c.value);
        ASSERT_FALSE(r) << c.shown;
        EXPECT_EQ(r.error().message, std::string("invalid channel value `") + c.shown +
                                         "`, expected a string in the `__CHANNEL__:ID` format");
    }
}

TEST_F(Channels, BadChannelArgumentEndsTheCommandWithItsMessage) {
    std::string m = json::serialize(json::object{{"cmd", "plugin:test|channel"},
                                                 {"callback", 1},
                                                 {"error", 2},
                                                 {"payload", {{"onEvent", "nope"}}},
                                                 {std::string(bridge::names::kInvokeKeyField), key_text()}});
    bridge->handle_posted_message("main", m);
    // The bad argument fails the command: the reply goes to error callback 2 with the format
    // message.
    EXPECT_EQ(evaluated(),
              std::vector<std::string>{"window.__HALVEX_INTERNALS__.runCallback(2, \"invalid channel "
                                       "value `nope`, expected a string in the `__CHANNEL__:ID` format\")"});
}

}  // namespace
