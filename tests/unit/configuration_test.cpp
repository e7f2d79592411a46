/*
 * Checks that the shell context built from two literals, the workbench URL and the version, yields
 * the expected main-window settings, identity, package metadata, default icon and assets.
 * Malformed literals must make construction fail. The semantic version parser is checked
 * separately against a table of accepted and rejected texts; build_context and the parser both
 * return a result that holds either a value or an error with a message.
 */
#include <gtest/gtest.h>

#include "shell/configuration.h"

namespace {

TEST(Configuration, MainWindowAndIdentity) {
    // Explicit literals pin the window URL and version this test expects.
    auto context = shell::build_context({"https://workbench.example.com/app", "0.1.0"});
    ASSERT_TRUE(context) << context.error().message;
    const auto& config = context->config;
    EXPECT_EQ(config.product_name, "Halvex坐席工作台");
    EXPECT_EQ(config.identifier, "com.tessaly.corvane-seat");
    EXPECT_TRUE(config.global_api);
    EXPECT_EQ(context->message_pattern, "brownfield");
    EXPECT_EQ(config.bundle_icons,
              (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                        "icons/icon.icns", "icons/icon.ico", "icons/icon.png"}));

    ASSERT_EQ(config.windows.size(), 1u);
    const auto& w = config.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create);
    EXPECT_EQ(w.url, "https://workbench.example.com/app");
    EXPECT_EQ(w.title, "Halvex 坐席工作台");  // the display title has the space
    EXPECT_EQ(std::pair(w.width, w.height), std::pair(1280, 860));
    EXPECT_EQ(w.min_width, 960);
    EXPECT_EQ(w.min_height, 640);
    // Maximum size and initial position are left unset.
    EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
    EXPECT_TRUE(w.center && w.resizable && w.maximizable && w.minimizable && w.closable);
    EXPECT_TRUE(w.visible && w.focus && w.decorations && w.drag_drop);
    EXPECT_FALSE(w.fullscreen || w.maximized || w.always_on_top || w.skip_taskbar || w.zoom_hotkeys ||
                 w.incognito || w.javascript_disabled);

    const auto& package = context->package;
    EXPECT_EQ(package.name, "Halvex坐席工作台");  // no space: the product name
    EXPECT_EQ(package.description, "Halvex 坐席工作台桌面壳");
    EXPECT_EQ(package.package_name, "corvane-seat");
    EXPECT_EQ(package.authors, "");
    EXPECT_EQ(package.version.major, 0u);
    EXPECT_EQ(package.version.minor, 1u);
    EXPECT_EQ(package.version.patch, 0u);
    EXPECT_TRUE(package.version.pre_release.empty() && package.version.build.empty());

    EXPECT_EQ(context->default_window_icon.width, 32);
    EXPECT_EQ(context->default_window_icon.height, 32);
    EXPECT_EQ(context->assets.entries().size(), 1u);
}

TEST(Configuration, BuiltInLiteralsParse) {
    // Whatever URL this build was configured with, start-up must not fail on it.
    auto context = shell::build_context();
    ASSERT_TRUE(context) << context.error().message;
    // The window URL is taken exactly as the literals give it.
    EXPECT_EQ(context->config.windows[0].url, shell::built_in_literals().workbench_url);
    EXPECT_EQ(context->config.version, "0.1.0");
}

TEST(Configuration, BadLiteralsStopConstruction) {
    // Each case must fail: a text that is not a URL, a URL with an empty host, and a version with
    // only two parts.
    for (auto literals : {shell::Literals{"not a url", "0.1.0"}, shell::Literals{"https:///app", "0.1.0"},
                          shell::Literals{"https://h.example/app", "0.1"}}) {
        SCOPED_TRACE(literals.workbench_url + " " + literals.version);
        EXPECT_FALSE(shell::build_context(literals));
    }
}

// The expected fields default to zero and empty, so failing cases list only the text and false.
TEST(SemanticVersion, ParsesTheWholeGrammar) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t major = 0, minor = 0, patch = 0;
        const char* pre = "";
        const char* build = "";
    } cases[] = {
        {"0.1.0", true, 0, 1, 0, "", ""},
        {"10.20.30", true, 10, 20, 30, "", ""},
        {"1.0.0-alpha.1", true, 1, 0, 0, "alpha.1", ""},
        {"1.0.0+build.5", true, 1, 0, 0, "", "build.5"},
        {"1.0.0-rc.1+exp.sha.5114f85", true, 1, 0, 0, "rc.1", "exp.sha.5114f85"},
        {"1.0.0-x-y", true, 1, 0, 0, "x-y", ""},
        {"1.0.0+001", true, 1, 0, 0, "", "001"},  // build metadata may lead with zero
        {"0.1", false},
        {"0.1.0.0", false},
        {"01.1.0", false},
        {"1.0.0-01", false},
        {"1.0.0-", false},
        {"1.0.0+", false},
        {"1.0.0-a..b", false},
        {"v1.0.0", false},
        {"1.0.x", false},
        {"", false},
        {"99999999999999999999.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = shell::parse_semantic_version(c.text);
        // The error message is printed only when parsing failed; for failing cases nothing further
        // is checked. The rejected cases include a leading zero in a numeric part or numeric
        // pre-release, an empty pre-release or build, an empty identifier between dots, and a
        // major that does not fit in 64 bits.
        ASSERT_EQ(bool(v), c.ok) << (v ? "" : v.error().message);
        if (!c.ok) continue;
        EXPECT_EQ(v->major, c.major);
        EXPECT_EQ(v->minor, c.minor);
        EXPECT_EQ(v->patch, c.patch);
        EXPECT_EQ(v->pre_release, c.pre);
        EXPECT_EQ(v->build, c.build);
    }
}

}  // namespace
