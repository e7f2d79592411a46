/*
 * Tests how answers become scripts that call the page's runCallback: plain JSON up to a size
 * limit, and JSON.parse with quoting above it or for __proto__ members. It also covers byte
 * strings as arrays of numbers and the Responder's single answer. One test checks the scripts in
 * node against JSON.parse on the same text and is skipped when node is missing.
 */
#include <gtest/gtest.h>

#include "bridge/answer.h"
#include "bridge_fixture.h"

namespace {

namespace json = bridge::json;
using bridge_test::run_node;

// A JSON array text of exactly `size` bytes holding `inner` once.
std::string array_of_size(std::size_t size, const std::string& inner = "'\\\\") {
    // head is the bracket, the quote and inner; filler x's make up the rest, so size must cover
    // head and tail. With the default 3-byte inner, head is 5 bytes and the minimum size is 7.
    std::string head = "[\"" + inner, tail = "\"]";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

const std::string kPrefix = "window.__HALVEX_INTERNALS__.runCallback(5, ";

TEST(AnswerScript, PlainUpTo10240BytesThenJsonParseWithEscapes) {
    auto at_limit = array_of_size(10240);
    EXPECT_EQ(bridge::json_answer_script(5, at_limit), kPrefix + at_limit + ")");

    // 10240 bytes is the last size kept as a bare literal; one byte more switches to JSON.parse.
    auto over = array_of_size(10241);
    auto script = bridge::json_answer_script(5, over);
    std::string escaped = over;
    escaped.replace(2, 3, "\\'\\\\\\\\");  // ' and the two backslashes of \\ each get one
    EXPECT_EQ(script, kPrefix + "JSON.parse('" + escaped + "'))");

    // Only objects and arrays go through JSON.parse.
    std::string long_string = "\"" + std::string(20000, 'y') + "\"";
    EXPECT_EQ(bridge::json_answer_script(5, long_string), kPrefix + long_string + ")");
}

TEST(AnswerScript, ProtoMembersAlwaysGoThroughJsonParse) {
    EXPECT_EQ(bridge::json_expression(R"({"__proto__":{"x":1}})"), R"(JSON.parse('{"__proto__":{"x":1}}'))");
    EXPECT_EQ(bridge::json_expression(R"({"a":1})"), R"({"a":1})");
}

TEST(AnswerScript, EvaluatesToExactlyWhatJsonParseGives) {
    // The texts cover both sides of the limit and the line and paragraph separators, raw and
    // escaped. They also cover script-closing tags, __proto__ in several spellings and depths,
    // leading whitespace and plain scalars.
    const std::vector<std::string> texts = {
        array_of_size(10240),
        array_of_size(10241),
        array_of_size(10241, "it's \\\\ a \\\"quote\\\" \\n"),
        R"({"s":"line\u2028sep\u2029para"})",
        "{\"raw\":\"\xE2\x80\xA8\xE2\x80\xA9\"}",
        R"(["</script><script>alert(1)</script>"])",
        R"({"__proto__":{"polluted":true}})",
        R"({"__proto__":1,"__proto__":2})",
        R"({"\u005f_proto__":{"polluted":true}})",
        R"([{"nested":{"__proto__":[1]}}])",
        R"( {"__proto__":{"after":"whitespace"}})",
        "{\r\n  \"pretty\": [1,\n 2]\r\n}",
        "{\"big\":\"" + std::string(20000, 'z') + "'\\\\'\"}",
        R"("just a string")",
        "12.5e3",
        "null",
        R"({"k":"\u0000\u001f"})",
    };
    json::array cases;
    for (const auto& t : texts)
        cases.push_back(json::object{{"text", t}, {"script", bridge::json_answer_script(1, t)}});
    // In node each script is evaluated globally against a stub runCallback. Its one value must
    // equal JSON.parse of the text in structure, in JSON form and in prototype; only the final
    // line is printed when every case passes.
    auto out = run_node(
        "const util = require('util');\n"
        "const cases = " +
        json::serialize(cases) +
        ";\n"
        "cases.forEach((c, i) => {\n"
        "  let got = [];\n"
        "  globalThis.window = { __HALVEX_INTERNALS__: { runCallback(id, v) { got.push(v); } } };\n"
        "  try { (0, eval)(c.script); } catch (e) { console.log(i + ' threw ' + e.message); return; }\n"
        "  const want = JSON.parse(c.text);\n"
        "  const same = got.length === 1 && util.isDeepStrictEqual(got[0], want) &&\n"
        "    JSON.stringify(got[0]) === JSON.stringify(want) &&\n"
        "    (typeof want !== 'object' || want === null || Object.getPrototypeOf(got[0]) === "
        "Object.getPrototypeOf(want));\n"
        "  if (!same) console.log(i + ' differs');\n"
        "});\n"
        "console.log('done ' + cases.length);\n");
    if (!out) GTEST_SKIP() << "node is not installed";
    EXPECT_EQ(*out, "done " + std::to_string(texts.size()) + "\n");
}

TEST(AnswerScript, BytesBecomeAnArrayOfNumbers) {
    EXPECT_EQ(bridge::bytes_as_json_array(""), "[]");
    EXPECT_EQ(bridge::bytes_as_json_array(std::string("\0\x09\x0a\x63\x64\xff", 6)), "[0,9,10,99,100,255]");
}

TEST(Responder, AnswersAtMostOnceWhicheverCopyAnswers) {
    std::vector<bridge::Answer> answers;
    bridge::Responder r([&](bridge::Answer a) { answers.push_back(std::move(a)); });
    // The copy shares answered state with r: the first answer, through copy, is the only one
    // delivered, and r then reports it as answered.
    auto copy = r;
    EXPECT_FALSE(r.answered());
    copy.error("first");
    r.ok(1);
    copy.ok_bytes(std::string("x"));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(r.answered());
    EXPECT_EQ(answers[0].kind, bridge::Answer::Kind::Error);
    // The error text is delivered in its JSON string form.
    EXPECT_EQ(answers[0].data, "\"first\"");
}

}  // namespace
