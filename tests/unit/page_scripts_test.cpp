// The page script list as the backend registers it. Behaviour in a real
// page is covered by tests/page; here: where the invoke key may appear, and
// what goes into the list in which order.
#include "bridge/scripts/page_scripts.h"

#include <gtest/gtest.h>

#include "bridge_fixture.h"

namespace {

// The byte source fills its span with a fixed pattern and returns 0 for success, so the key text
// is the same on every run.
bridge::InvokeKey fixed_key() {
    auto key = bridge::InvokeKey::draw([](std::span<std::uint8_t> out) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(0x5a + 13 * i);
        return 0;
    });
    // value() is safe to take here because this source never reports an error.
    return std::move(key.value());
}

// Each part is a distinct comment string, so every list entry can be traced back to the part it
// came from.
bridge::scripts::PageScriptParts parts_with(const std::string& transport) {
    bridge::scripts::PageScriptParts parts;
    parts.window_label = "main";
    parts.webview_label = "main";
    parts.webview_layer = "/* web-view layer */";
    parts.transport = transport;
    parts.event_dispatch = "/* event dispatch */";
    // The empty module script and the one ending in a line comment test how module scripts are
    // dropped or wrapped.
    parts.module_scripts = {"/* notification */", "", "/* path */ // ends in a comment"};
    parts.global_api_scripts = {"/* api object */", "/* autostart */"};
    return parts;
}

TEST(PageScripts, TheInvokeKeyIsOnlyInTheTransportScript) {
    auto key = fixed_key();
    std::string transport = bridge::scripts::transport_script(key);
    // The key must appear as a quoted JavaScript string literal.
    EXPECT_NE(transport.find('"' + key.text() + '"'), std::string::npos);
    // The first and last occurrences coincide, so the key appears exactly once in the transport.
    EXPECT_EQ(transport.find(key.text()), transport.rfind(key.text()));

    auto list = bridge::scripts::page_scripts(parts_with(transport));
    for (std::size_t i = 0; i < list.size(); ++i) {
        // "@@" marks a template placeholder that was left unfilled.
        EXPECT_EQ(list[i].find("@@"), std::string::npos) << "unfilled placeholder in script " << i;
        // The transport is recognised by its content; every other script must not contain the key
        // text.
        if (list[i] != transport) {
            EXPECT_EQ(list[i].find(key.text()), std::string::npos) << "script " << i;
        }
    }
}

TEST(PageScripts, ListOrder) {
    std::string transport = "/* transport */";
    auto parts = parts_with(transport);
    auto list = bridge::scripts::page_scripts(parts);
    // Nine entries: web-view layer, shell global, transport, metadata, core bundle, two module
    // scripts and two API scripts. The empty module script is dropped, so three modules give two
    // entries.
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], "/* web-view layer */");
    EXPECT_NE(list[1].find("__HALVEX_SHELL__"), std::string::npos);
    EXPECT_EQ(list[2], transport);
    EXPECT_NE(list[3].find("metadata"), std::string::npos);
    // The core bundle must be a single function expression, and the pattern appears in it before
    // the event dispatch part.
    EXPECT_EQ(list[4].rfind("(function () {", 0), 0u) << "the core bundle is one function";
    EXPECT_LT(list[4].find("__HALVEX_PATTERN__"), list[4].find("/* event dispatch */"));
    EXPECT_EQ(list[5], "(function () { /* notification */\n})();");
    // The newline before the closing "})();" keeps a trailing line comment from swallowing the
    // call.
    EXPECT_EQ(list[6], "(function () { /* path */ // ends in a comment\n})();");
    EXPECT_EQ(list[7], "/* api object */");
    EXPECT_EQ(list[8], "/* autostart */");

    // Turning off the global API drops its two scripts, and zoom hotkeys add one at the end: 9 - 2
    // + 1 = 8.
    parts.global_api = false;
    parts.zoom_hotkeys = true;
    list = bridge::scripts::page_scripts(parts);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_NE(list[7].find("set_webview_zoom"), std::string::npos);
}

// Labels go in as JSON strings: whatever they hold, the page reads them back
// unchanged and nothing else runs.
TEST(PageScripts, LabelsArriveUnchanged) {
    auto parts = parts_with("");
    // This label tries to close the JSON string and run its own statement.
    parts.window_label = "w\"}); throw 1; ({\"";
    // A script end tag, a line separator character and a backslash, each of which must survive the
    // round trip.
    parts.webview_label = "v</script>\u2028\\";
    auto list = bridge::scripts::page_scripts(parts);
    // Runs the shell and metadata scripts in node and prints the metadata back as JSON, to compare
    // with the labels as written.
    auto out = bridge_test::run_node("globalThis.window = globalThis;\n" + list[1] + "\n" + list[3] +
                                     "\nconsole.log(JSON.stringify(window.__HALVEX_INTERNALS__.metadata));\n");
    // Skipped rather than failed on machines without node.
    if (!out) GTEST_SKIP() << "node is not installed";
    bridge::json::object want{{"currentWindow", {{"label", parts.window_label}}},
                              {"currentWebview", {{"label", parts.webview_label}}}};
    EXPECT_EQ(*out, bridge::json::serialize(want) + "\n");
}

}  // namespace
