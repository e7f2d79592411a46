/*
 * Tests bridge::Arguments, which reads named members of a call's body and reports each failure
 * with a fixed message naming the key and the command. CallOf declares body and headers before the
 * Call built from them.
 */
#include <gtest/gtest.h>

#include "bridge/call.h"

namespace {

namespace json = bridge::json;

struct CallOf {
    explicit CallOf(bridge::Body b) : body(std::move(b)) {}
    bridge::Body body;
    bridge::Headers headers;
    // Members are initialised in declaration order, so body and headers exist before call is built
    // from them.
    bridge::Call call{"notify", body, headers, bridge::Responder(nullptr), {}, "main", {}, nullptr, nullptr};
};

TEST(Arguments, ReadMembersByNameWithTheSharedMessages) {
    CallOf c(json::value{{"title", "hi"}, {"id", 7}, {"silent", true}, {"body", nullptr}, {"big", 5000000000}});
    bridge::Arguments args(c.call);
    EXPECT_EQ(args.required<std::string>("title").value(), "hi");
    EXPECT_EQ(args.required<std::int64_t>("id").value(), 7);
    EXPECT_EQ(args.required<bool>("silent").value(), true);
    EXPECT_EQ(args.optional<std::string>("body").value(), std::nullopt);   // null
    EXPECT_EQ(args.optional<std::string>("sound").value(), std::nullopt);  // absent

    EXPECT_EQ(args.required<std::string>("sound").error().message, "command notify missing required key sound");
    EXPECT_EQ(args.required<std::string>("id").error().message,
              "invalid args `id` for command `notify`: expected a string, found an integer");
    EXPECT_EQ(args.optional<bool>("title").error().message,
              "invalid args `title` for command `notify`: expected a boolean, found a string");
    // 5000000000 is above 4294967295, so it is refused as an unsigned 32-bit value even though it
    // is an integer.
    EXPECT_EQ(args.required<std::uint32_t>("big").error().message,
              "invalid args `big` for command `notify`: expected an unsigned 32-bit integer, found an integer");
    // channel applies the channel-id format to a string member and quotes the bad value.
    EXPECT_EQ(args.channel("title").error().message,
              "invalid channel value `hi`, expected a string in the `__CHANNEL__:ID` format");
}

TEST(Arguments, BodiesThatAreNotObjects) {
    // A null body acts as an empty object: optional gives nothing and required reports a missing
    // key.
    CallOf null_body{json::value(nullptr)};
    EXPECT_EQ(bridge::Arguments(null_body.call).optional<std::string>("a").value(), std::nullopt);
    EXPECT_EQ(bridge::Arguments(null_body.call).required<std::string>("a").error().message,
              "command notify missing required key a");

    CallOf array_body{json::value(json::array{1})};
    EXPECT_EQ(bridge::Arguments(array_body.call).required<std::string>("a").error().message,
              "invalid args `a` for command `notify`: expected an object of arguments, found an array");

    // A raw byte body has no members, so even optional fails.
    CallOf raw{bridge::RawBytes{"\x01"}};
    EXPECT_EQ(bridge::Arguments(raw.call).optional<std::string>("a").error().message,
              "invalid args `a` for command `notify`: the call carried a bytes payload, not a JSON object of "
              "arguments");
}

}  // namespace
