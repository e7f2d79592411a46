/*
 * Checks the Z85 encoder against fixed vectors and the invoke key built on it. A key comes from a
 * 16-byte random buffer encoded as 20 characters. The random source can be injected, and a failing
 * return from it becomes an error.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "bridge/invoke_key.h"

namespace {

TEST(Z85, EncodesTheReferenceVector) {
    const std::uint8_t hello[] = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(bridge::z85_encode(hello), "HelloWorld");
    const std::uint8_t extremes[] = {0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(bridge::z85_encode(extremes), "00000%nSc0");
}

// Eight draws giving eight distinct keys shows that each draw takes fresh randomness.
TEST(InvokeKey, TwentyPrintableCharactersFreshEachRun) {
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto key = bridge::InvokeKey::draw();
        ASSERT_TRUE(key);
        EXPECT_EQ(key->text().size(), 20u);
        seen.insert(key->text());
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(InvokeKey, UsesTheGivenRandomSource) {
    auto key = bridge::InvokeKey::draw([](std::span<std::uint8_t> out) {
        EXPECT_EQ(out.size(), 16u);
        std::fill(out.begin(), out.end(), 0);
        return 0;
    });
    ASSERT_TRUE(key);
    EXPECT_EQ(key->text(), "00000000000000000000");
}

TEST(InvokeKey, FailingRandomSourceIsAnError) {
    auto key = bridge::InvokeKey::draw([](std::span<std::uint8_t>) { return ENOSYS; });
    ASSERT_FALSE(key);
    EXPECT_NE(key.error().message.find("random source"), std::string::npos);
}

// Rejects the empty string, a prefix, an extension, a different last character and a trailing NUL,
// so matching compares both the full length and the content.
TEST(InvokeKey, MatchesOnlyTheWholeKey) {
    auto key = bridge::InvokeKey::draw();
    ASSERT_TRUE(key);
    const std::string& k = key->text();
    EXPECT_TRUE(key->matches(k));
    for (const std::string& wrong : {std::string(), k.substr(0, 19), k + "x", std::string(20, '0'),
                                     k.substr(0, 19) + (k[19] == 'a' ? "b" : "a"), k + std::string(1, '\0')}) {
        EXPECT_FALSE(key->matches(wrong)) << wrong.size();
    }
}

}  // namespace
