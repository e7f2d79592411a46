/*
 * Tests the custom-scheme transport. parse_scheme_call reads the command from the request path and
 * the key, origin and ids from headers. percent_decode_lossy decodes the path, and
 * parse_scheme_body reads the body by content type. The transport tests send requests through the
 * fixture's bridge as web view main and collect responses through a responder, running the main
 * loop first because answers are delivered there. They pin status codes, CORS headers, the order
 * of the checks, refusal of remote callers before the body is read, silent dropping of wrong keys,
 * and a late answer from another thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "bridge_fixture.h"

namespace {

using bridge::Headers;
using bridge::SchemeRequest;
using bridge::SchemeResponse;
using namespace bridge_test;

// A header set that passes every check, with callback 11, error 12 and a local Origin.
Headers good_headers(const std::string& key) {
    return Headers{{"Content-Type", "application/json"},
                   {"Halvex-Invoke-Key", key},
                   {"Origin", "halvex://localhost"},
                   {"Halvex-Callback", "11"},
                   {"Halvex-Error", "12"}};
}

SchemeRequest post(std::string path, Headers headers, std::string body = "{}") {
    // The body is handed over as a function, so it is produced only when the bridge asks for it; a
    // test can swap in one that records the read.
    return SchemeRequest{"POST", std::move(path), std::move(headers), [body] { return body; }};
}

// One header replaced (or removed, when value is nullopt).
Headers with(Headers headers, std::string_view name, std::optional<std::string> value) {
    // Drops every header whose name matches, ignoring case, then appends the new value, so a
    // replaced header moves to the end of the list.
    Headers out;
    for (const auto& [n, v] : headers.entries())
        if (!bridge::equal_ignoring_case(n, name)) out.add(n, v);
    if (value) out.add(std::string(name), *value);
    return out;
}

TEST(SchemeCall, ChecksInOrderWithTheirMessages) {
    const Headers good = good_headers("k");
    struct Case {
        const char* what;
        Headers headers;
        const char* error;  // nullptr: parses
    };
    // The checks run in this order: content type, key, Origin, callback, error. When two headers
    // are bad, the earlier check's message wins.
    const Case cases[] = {
        {"all good", good, nullptr},
        {"content type not a media type", with(good, "Content-Type", "json"), "unknown content type"},
        {"content type checked before the key",
         with(with(good, "Content-Type", "a b/c"), "Halvex-Invoke-Key", std::nullopt), "unknown content type"},
        {"content type with parameters", with(good, "Content-Type", "application/json; charset=UTF-8"), nullptr},
        {"content type not visible ASCII is raw bytes", with(good, "Content-Type", "text/\x01plain"), nullptr},
        {"content type other", with(good, "Content-Type", "text/plain"), "content type text/plain is not implemented"},
        {"key missing", with(good, "Halvex-Invoke-Key", std::nullopt), "missing Halvex-Invoke-Key header"},
        {"key and Origin missing: key first",
         with(with(good, "Halvex-Invoke-Key", std::nullopt), "Origin", std::nullopt),
         "missing Halvex-Invoke-Key header"},
        {"key not visible ASCII", with(good, "Halvex-Invoke-Key", "k\xc3\xa9"),
         "Halvex-Invoke-Key header value must be a string"},
        {"key may hold a tab", with(good, "Halvex-Invoke-Key", "a\tb"), nullptr},
        {"Origin missing", with(good, "Origin", std::nullopt), "missing Origin header"},
        {"Origin not visible ASCII", with(good, "Origin", "https://\x7f"), "Origin header value must be a string"},
        {"Origin null", with(good, "Origin", "null"), "Origin header is not a valid URL"},
        {"Origin relative", with(good, "Origin", "/app"), "Origin header is not a valid URL"},
        {"callback missing", with(good, "Halvex-Callback", std::nullopt), "missing Halvex-Callback header"},
        {"callback not text", with(good, "Halvex-Callback", "1\x01"), "Halvex-Callback header value must be a string"},
        {"callback -1", with(good, "Halvex-Callback", "-1"), "Halvex-Callback header value must be a numeric string"},
        {"callback 2^32", with(good, "Halvex-Callback", "4294967296"),
         "Halvex-Callback header value must be a numeric string"},
        {"callback empty", with(good, "Halvex-Callback", ""), "Halvex-Callback header value must be a numeric string"},
        {"callback +17", with(good, "Halvex-Callback", "+17"), nullptr},
        {"callback 2^32-1", with(good, "Halvex-Callback", "4294967295"), nullptr},
        {"callback before error", with(with(good, "Halvex-Callback", std::nullopt), "Halvex-Error", std::nullopt),
         "missing Halvex-Callback header"},
        {"error missing", with(good, "Halvex-Error", std::nullopt), "missing Halvex-Error header"},
        {"error not text", with(good, "Halvex-Error", "\xff"), "Halvex-Error header value must be a string"},
        {"error 1.5", with(good, "Halvex-Error", "1.5"), "Halvex-Error header value must be a numeric string"},
        {"names ignore case",
         Headers{{"content-type", "Application/JSON"},
                 {"halvex-invoke-key", "k"},
                 {"ORIGIN", "https://x.test"},
                 {"halvex-callback", "1"},
                 {"HALVEX-ERROR", "2"}},
         nullptr},
    };
    // A content type must look like a media type. Parameters are allowed, and a value that is not
    // visible ASCII is taken as raw bytes. The key may hold a tab but not non-ASCII bytes. Ids
    // take an optional plus sign and decimal digits up to 4294967295; a minus sign, an empty
    // value, a fraction and 2^32 are refused. Header names ignore case, and so does the media
    // type.
    for (const auto& c : cases) {
        auto parsed = bridge::parse_scheme_call(post("/plugin%3Atest%7Cecho", c.headers));
        if (c.error) {
            ASSERT_FALSE(parsed) << c.what;
            EXPECT_EQ(parsed.error().message, c.error) << c.what;
        } else {
            EXPECT_TRUE(parsed) << c.what << ": " << (parsed ? "" : parsed.error().message);
        }
    }
}

TEST(SchemeCall, ReadsCommandIdsAndBodyType) {
    // The path decodes to plugin:test|echo without its leading slash, and +17 reads as 17.
    auto parsed =
        bridge::parse_scheme_call(post("/plugin%3Atest%7Cecho", with(good_headers("k"), "Halvex-Callback", "+17")));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->command, "plugin:test|echo");
    EXPECT_EQ(parsed->callback, 17u);
    EXPECT_EQ(parsed->error, 12u);
    EXPECT_EQ(parsed->body_type, bridge::SchemeCall::BodyType::Json);

    // Without a Content-Type header, the body is taken as raw bytes.
    auto raw = bridge::parse_scheme_call(post("/x", with(good_headers("k"), "Content-Type", std::nullopt)));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->body_type, bridge::SchemeCall::BodyType::Raw);
}

TEST(SchemeCall, CommandIsPercentDecodedWithInvalidUtf8Replaced) {
    // Malformed escapes stay as written. Invalid UTF-8 becomes replacement characters: one for a
    // lone byte, one for a truncated sequence, and one per byte of an encoded surrogate.
    EXPECT_EQ(bridge::percent_decode_lossy("a%20b"), "a b");
    EXPECT_EQ(bridge::percent_decode_lossy("%E4%BD%A0"), "\xE4\xBD\xA0");
    EXPECT_EQ(bridge::percent_decode_lossy("%zz%4"), "%zz%4");
    EXPECT_EQ(bridge::percent_decode_lossy("x%FFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(bridge::percent_decode_lossy("%E4%BDz"), "\xEF\xBF\xBDz");  // truncated sequence: one replacement
    EXPECT_EQ(bridge::percent_decode_lossy("%ED%A0%80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

TEST(SchemeCall, BodyByContentType) {
    using T = bridge::SchemeCall::BodyType;
    // An empty JSON body reads as an empty object, and a raw body keeps every byte, including a
    // leading NUL.
    auto empty = bridge::parse_scheme_body(T::Json, "");
    ASSERT_TRUE(empty);
    EXPECT_EQ(std::get<bridge::json::value>(empty.value()), bridge::json::value(bridge::json::object()));
    auto raw = bridge::parse_scheme_body(T::Raw, std::string("\0{", 2));
    ASSERT_TRUE(raw);
    EXPECT_EQ(std::get<bridge::RawBytes>(raw.value()).bytes, std::string("\0{", 2));
    // Truncated input, trailing text, a trailing comma and a member without a value are each
    // refused with some message.
    for (const char* bad_json : {"{\"a\":", "{} x", "[1,]", "{\"a\":1,\"a\"}"}) {
        auto bad = bridge::parse_scheme_body(T::Json, bad_json);
        ASSERT_FALSE(bad) << bad_json;
        EXPECT_FALSE(bad.error().message.empty());
    }
}

class SchemeTransport : public BridgeFixture {
protected:
    std::vector<SchemeResponse> responses;
    // Stores each response handed to the responder, for the test to inspect.
    bridge::SchemeResponder responder() {
        return [this](SchemeResponse r) { responses.push_back(std::move(r)); };
    }
    bridge::SchemeOutcome send(SchemeRequest request) {
        return bridge->handle_scheme_request("main", std::move(request), responder());
    }
    SchemeResponse only_response() {
        // Responses arrive only when the main loop runs, so it is drained first. Exactly one
        // response is expected; when none came, a default-constructed one is returned.
        run_main_loop();
        EXPECT_EQ(responses.size(), 1u);
        return responses.empty() ? SchemeResponse{} : responses.back();
    }
};

// Every response, success or failure, allows any origin, exposes the response status header and
// carries no Content-Security-Policy.
void expect_cors(const SchemeResponse& r) {
    EXPECT_EQ(r.headers.get("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(r.headers.get("Access-Control-Expose-Headers"), "Halvex-Response");
    EXPECT_FALSE(r.headers.get("Content-Security-Policy"));
}

TEST_F(SchemeTransport, OptionsAndOtherMethods) {
    // A preflight OPTIONS gets 200 with an empty body, and any request header is allowed.
    send({"OPTIONS", "/x", {}, nullptr});
    auto options = only_response();
    EXPECT_EQ(options.status, 200);
    EXPECT_EQ(options.body, "");
    EXPECT_EQ(options.headers.get("Access-Control-Allow-Headers"), "*");
    expect_cors(options);

    responses.clear();
    // Any other method gets a 405 in plain text and no response status header, even when the
    // headers are valid.
    send({"GET", "/plugin%3Atest%7Cecho", good_headers(key_text()), nullptr});
    auto get = only_response();
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(get.body, "only POST and OPTIONS are allowed");
    EXPECT_EQ(get.headers.get("Content-Type"), "text/plain");
    EXPECT_FALSE(get.headers.get("Halvex-Response"));
    expect_cors(get);
}

TEST_F(SchemeTransport, ParseFailureAndGoneWebViewAre500Text) {
    // A header parse failure is answered with a 500 carrying the parse message as plain text.
    send(post("/plugin%3Atest%7Cecho", with(good_headers(key_text()), "Halvex-Error", "-1")));
    auto r = only_response();
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.body, "Halvex-Error header value must be a numeric string");
    EXPECT_EQ(r.headers.get("Content-Type"), "text/plain");
    expect_cors(r);

    responses.clear();
    // No web view is attached under the label gone, so the request cannot be tied to a document.
    bridge->handle_scheme_request("gone", post("/x", good_headers(key_text())), responder());
    auto gone = only_response();
    EXPECT_EQ(gone.status, 500);
    EXPECT_EQ(gone.body, "failed to acquire webview reference");
}

TEST_F(SchemeTransport, AdmittedCallsAnswerJsonBytesAndErrors) {
    struct Case {
        const char* what;
        std::string path;
        Headers headers;
        std::string body, status_header, content_type, answer;
    };
    const Headers json = good_headers(key_text());
    const Headers raw = with(json, "Content-Type", std::nullopt);
    // Admitted calls always get status 200; a failure shows as the status header error with a JSON
    // string body. The escaped line separator comes back as raw UTF-8. window|show is granted by
    // the shell, but no window module is installed. missing is granted but has no handler. greet
    // is an application command, admitted for the local page, that has no handler.
    const Case cases[] = {
        {"json echo", "/plugin%3Atest%7Cecho", json, R"({"a":[1,"\u2028"]})", "ok", "application/json",
         "{\"a\":[1,\"\xE2\x80\xA8\"]}"},
        {"empty json body is {}", "/plugin%3Atest%7Cecho", json, "", "ok", "application/json", "{}"},
        {"no content type: raw bytes", "/plugin%3Atest%7Cecho", raw, std::string("\0\xff", 2), "ok",
         "application/octet-stream", std::string("\0\xff", 2)},
        {"bytes answer", "/plugin%3Atest%7Cbytes", json, "{}", "ok", "application/octet-stream", "\x01\x02\xff"},
        {"granted, module not installed", "/plugin%3Awindow%7Cshow", json, "{}", "error", "application/json",
         "\"plugin window not found\""},
        {"unknown command", "/plugin%3Atest%7Cmissing", json, "{}", "error", "application/json",
         "\"Command missing not found\""},
        {"application command", "/greet", json, "{}", "error", "application/json", "\"Command greet not found\""},
        {"handler throws", "/plugin%3Atest%7Cthrows", json, "{}", "error", "application/json", "\"it broke\""},
        {"not in the table", "/plugin%3Awindow%7Cclose", json, "{}", "error", "application/json",
         "\"Command plugin:window|close not allowed by ACL\""},
        {"module without command name", "/plugin%3Anotification", json, "{}", "error", "application/json",
         "\"Command plugin:notification not allowed by ACL\""},
    };
    for (const auto& c : cases) {
        responses.clear();
        EXPECT_EQ(send(post(c.path, c.headers, c.body)), bridge::SchemeOutcome::Answered) << c.what;
        auto r = only_response();
        EXPECT_EQ(r.status, 200) << c.what;
        EXPECT_EQ(r.headers.get("Halvex-Response"), c.status_header) << c.what;
        EXPECT_EQ(r.headers.get("Content-Type"), c.content_type) << c.what;
        EXPECT_EQ(r.body, c.answer) << c.what;
        expect_cors(r);
    }
}

TEST_F(SchemeTransport, RemoteCallsAreRefusedWithoutReadingTheBody) {
    bool body_read = false;
    // The body function records whether the bridge ever read it.
    auto request = [&](std::string origin) {
        return SchemeRequest{"POST", "/plugin%3Anotification%7Cnotify",
                             with(good_headers(key_text()), "Origin", origin), [&] {
                                 body_read = true;
                                 return std::string("not json at all");
                             }};
    };
    // Each of these Origin values classifies as remote, including the app scheme on a host that
    // only starts with localhost or carries user info.
    for (const char* origin : {"https://workbench.example", "http://127.0.0.1:47810", "halvex://localhost.evil.com",
                               "halvex://localhost@evil.com", "https://localhost"}) {
        responses.clear();
        send(request(origin));
        auto r = only_response();
        EXPECT_EQ(r.headers.get("Halvex-Response"), "error") << origin;
        EXPECT_EQ(r.body, "\"Command plugin:notification|notify not allowed by ACL\"") << origin;
    }
    EXPECT_FALSE(body_read);

    // A local Origin header from a remote document is still remote.
    bridge->document_committed("main", kRemoteUrl);
    responses.clear();
    send(request("halvex://localhost"));
    EXPECT_EQ(only_response().body, "\"Command plugin:notification|notify not allowed by ACL\"");
    EXPECT_FALSE(body_read);
}

TEST_F(SchemeTransport, AdmittedCallWithBadJsonBodyGets500) {
    // Malformed JSON in an admitted call gets a 500 in plain text, with a byte position in the
    // message.
    send(post("/plugin%3Atest%7Cecho", good_headers(key_text()), "{\"a\":"));
    auto r = only_response();
    EXPECT_EQ(r.status, 500);
    EXPECT_EQ(r.headers.get("Content-Type"), "text/plain");
    EXPECT_NE(r.body.find("at byte"), std::string::npos) << r.body;
}

TEST_F(SchemeTransport, WrongKeyIsNeverAnsweredAndTheLineNamesNoKey) {
    // A key drawn from other fill bytes, checked to differ from the fixture's key.
    const std::string wrong = fixed_key(9).text();
    ASSERT_NE(wrong, key_text());
    for (const char* origin : {"halvex://localhost", "https://workbench.example"}) {
        auto headers = with(good_headers(wrong), "Origin", origin);
        // Dropped means no response at all, for a local or a remote origin. Each request leaves
        // one diagnostic line that names neither key.
        EXPECT_EQ(send(post("/plugin%3Atest%7Cecho", headers)), bridge::SchemeOutcome::Dropped);
    }
    run_main_loop();
    EXPECT_TRUE(responses.empty());
    ASSERT_EQ(diagnostics.size(), 2u);
    for (const auto& line : diagnostics) {
        EXPECT_EQ(line.find(key_text()), std::string::npos);
        EXPECT_EQ(line.find(wrong), std::string::npos);
        EXPECT_NE(line.find("wrong invoke key"), std::string::npos);
    }
}

TEST_F(SchemeTransport, LateAnswerFromAnotherThreadArrivesOnTheMainLoopOnce) {
    send(post("/plugin%3Atest%7Clater", good_headers(key_text())));
    // The handler parked its responder, so nothing is answered during send.
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(responses.empty());
    // A copy of the responder answers twice from another thread. only_response then checks that
    // exactly one response arrives, carrying the first answer.
    std::thread([r = pending[0]] {
        r.ok(bridge::json::value{{"late", true}});
        r.error("second answer is ignored");
    }).join();
    EXPECT_TRUE(responses.empty());  // not yet: only the main loop answers
    auto r = only_response();
    EXPECT_EQ(r.body, R"({"late":true})");
    EXPECT_EQ(r.headers.get("Halvex-Response"), "ok");
}

}  // namespace
