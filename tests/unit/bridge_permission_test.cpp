/*
 * Tests PermissionSet, which decides whether a command is admitted from the command key, window
 * label, web view label and page origin. It also tests Origin::classify, which marks a URL as
 * local or remote. The shell's set is compared key by key with a hand-written table and probed
 * with local, remote and foreign-window contexts. A small hand-built set exercises label globs,
 * origin patterns and the denied table. The catalogues behind the shell set are checked for shape,
 * and resolve, which builds a set from catalogue and capability JSON, is checked for unknown
 * names.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "bridge/identifiers.h"
#include "bridge/permission_set.h"

namespace {

using bridge::Origin;
using bridge::PermissionSet;

// The 115 keys the shell grants, module by module, as the permission set
// lists them. Written out here rather than derived, so that a slip in the
// catalogues or their resolution shows up.
const std::map<std::string, std::string> kGranted = {
    {"app",
     "bundle_type identifier name register_listener remove_listener supports_multiple_windows version "
     "shell_version"},
    {"autostart", "disable enable is_enabled"},
    {"event", "emit emit_to listen unlisten"},
    {"image", "from_bytes from_path new rgba size"},
    {"menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text"},
    {"notification",
     "batch cancel check_permissions create_channel delete_channel get_active get_pending "
     "is_permission_granted list_channels notify permission_state register_action_types "
     "register_listener remove_active remove_listener request_permission show"},
    {"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    {"resources", "close"},
    {"tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"},
    {"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    {"window",
     "activity_name available_monitors current_monitor cursor_position get_all_windows hide "
     "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated "
     "is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
     "is_resizable is_visible monitor_from_point outer_position outer_size primary_monitor "
     "scale_factor scene_identifier set_focus show theme title"},
};

// Expands each module's space-separated list into keys of the form plugin:module|command; for
// example, event with emit gives plugin:event|emit. The set drops duplicates, so the count check
// also catches a name listed twice.
std::set<std::string> granted_keys() {
    std::set<std::string> keys;
    for (const auto& [module, commands] : kGranted) {
        std::istringstream in(commands);
        for (std::string c; in >> c;) keys.insert("plugin:" + module + "|" + c);
    }
    return keys;
}

const Origin kLocal = Origin::classify("halvex://localhost/index.html");
const Origin kRemote = Origin::classify("https://workbench.example/app");

TEST(PermissionSet, AllowsExactlyTheGrantedKeysEachWithOneLocalMainGrant) {
    const auto& set = PermissionSet::shell();
    auto expected = granted_keys();
    ASSERT_EQ(expected.size(), 115u);
    std::set<std::string> actual;
    // Each allowed key carries exactly one grant, for local pages in window main, and the shell
    // denies nothing outright.
    for (const auto& [key, grants] : set.allowed()) {
        actual.insert(key);
        ASSERT_EQ(grants.size(), 1u) << key;
        EXPECT_EQ(grants[0], (bridge::Grant{true, {}, {"main"}, {}, std::nullopt})) << key;
    }
    EXPECT_EQ(actual, expected);
    EXPECT_TRUE(set.denied().empty());
}

TEST(PermissionSet, EveryKeyIsAdmittedOnlyForALocalPageInTheMainWindow) {
    const auto& set = PermissionSet::shell();
    for (const auto& key : granted_keys()) {
        auto local = set.decide(key, "main", "main", kLocal);
        EXPECT_TRUE(local.admitted) << key;
        EXPECT_EQ(local.grants.size(), 1u) << key;
        EXPECT_FALSE(set.decide(key, "main", "main", kRemote).admitted) << key;
        EXPECT_FALSE(set.decide(key, "other", "other", kLocal).admitted) << key;
        // Window main-2 fails even though the web view is main: the window label is the one
        // matched against the grant here.
        EXPECT_FALSE(set.decide(key, "main-2", "main", kLocal).admitted) << key;
    }
}

TEST(PermissionSet, Decisions) {
    struct Case {
        const char* what;
        std::string command, window, webview;
        Origin origin;
        bool admitted;
    };
    // Lookups are exact, so a key with no command, an empty command, different case or a trailing
    // space finds no entry and is refused. Keys without the plugin: prefix are application
    // commands: they are admitted for a local page whatever the labels and refused for a remote
    // one. The channel fetch key is admitted even for a remote page.
    const Case cases[] = {
        {"workbench page, notify", "plugin:notification|notify", "main", "main", kRemote, false},
        {"placeholder page, window hide", "plugin:window|hide", "main", "main", kLocal, true},
        {"command not in the table", "plugin:window|close", "main", "main", kLocal, false},
        {"set_title is not granted", "plugin:window|set_title", "main", "main", kLocal, false},
        {"app exit is not granted", "plugin:app|exit", "main", "main", kLocal, false},
        {"module without command name", "plugin:notification", "main", "main", kLocal, false},
        {"trailing bar", "plugin:notification|", "main", "main", kLocal, false},
        {"keys compare as exact bytes", "plugin:window|Show", "main", "main", kLocal, false},
        {"keys compare as exact bytes", "plugin:window|show ", "main", "main", kLocal, false},
        {"label other than main", "plugin:window|show", "settings", "settings", kLocal, false},
        {"labels match whole", "plugin:window|show", "mainx", "mainx", kLocal, false},
        {"window label decides when the webview has none", "plugin:window|show", "main", "other", kLocal, true},
        {"application command from a local page", "greet", "other", "other", kLocal, true},
        {"application command from a remote page", "greet", "main", "main", kRemote, false},
        {"channel fetch needs no grant", std::string(bridge::names::kChannelFetch), "x", "y", kRemote, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PermissionSet::shell().decide(c.command, c.window, c.webview, c.origin).admitted, c.admitted)
            << c.what << ": " << c.command;
}

TEST(PermissionSet, DeniedTableRefusesByContextAloneAndGlobsMatchWholeLabels) {
    // In ma?n the ? stands for one character, so it matches main, and tool-* matches tool-1. A
    // pattern must cover the whole label, so xmain fails.
    bridge::Grant local_any_window{true, {}, {"ma?n", "tool-*"}, {}, std::nullopt};
    // Admits non-local pages in window main whose URL matches the pattern. The remote fixture URL
    // matches; other.test does not.
    bridge::Grant remote_example{false, "https://*.example/*", {"main"}, {}, std::nullopt};
    bridge::CommandTable allowed{{"plugin:a|x", {local_any_window, remote_example}}, {"plugin:a|y", {remote_example}}};
    // Refuses plugin:a|y for the evil.example origin even though this entry lists no window,
    // overriding the remote_example grant that otherwise admits it.
    bridge::CommandTable denied{{"plugin:a|y", {bridge::Grant{false, "https://evil.example/*", {}, {}, {}}}}};
    PermissionSet set(allowed, denied);

    EXPECT_TRUE(set.decide("plugin:a|x", "tool-1", "w", kLocal).admitted);
    EXPECT_TRUE(set.decide("plugin:a|x", "main", "w", kLocal).admitted);
    EXPECT_FALSE(set.decide("plugin:a|x", "xmain", "w", kLocal).admitted);
    EXPECT_TRUE(set.decide("plugin:a|x", "main", "w", kRemote).admitted);
    EXPECT_FALSE(set.decide("plugin:a|x", "main", "w", Origin::classify("https://other.test/app")).admitted);
    // Denied entries ignore labels: no window pattern, still refused.
    EXPECT_TRUE(set.decide("plugin:a|y", "main", "w", Origin::classify("https://good.example/app")).admitted);
    EXPECT_FALSE(set.decide("plugin:a|y", "main", "w", Origin::classify("https://evil.example/app")).admitted);
}

TEST(PermissionSet, CataloguesHaveAllowAndDenyForEveryCommandAndTheCoreDefaultSet) {
    // Each catalogue holds an allow and a deny permission per command, hence twice the command
    // count. A default entry that contains a colon names a permission in another catalogue; any
    // other entry must be found in this one.
    const auto& catalogues = PermissionSet::shell().catalogues();
    std::set<std::string> names;
    for (const auto& c : catalogues) {
        names.insert(c.name);
        EXPECT_EQ(c.permissions.size(), 2 * c.commands.size()) << c.name;
        for (const auto& id : c.default_set)
            EXPECT_TRUE(id.find(':') != std::string::npos || c.find(id)) << c.name << " " << id;
    }
    EXPECT_EQ(names, (std::set<std::string>{"autostart", "core", "core:app", "core:event", "core:image", "core:menu",
                                            "core:path", "core:resources", "core:tray", "core:webview", "core:window",
                                            "notification"}));
    for (const auto& c : catalogues) {
        // The core default set pulls in each core catalogue's default, in this order.
        if (c.name == "core") {
            EXPECT_EQ(c.default_set,
                      (std::vector<std::string>{"core:path:default", "core:event:default", "core:window:default",
                                                "core:webview:default", "core:app:default", "core:image:default",
                                                "core:resources:default", "core:menu:default", "core:tray:default"}));
        }
        if (c.name == "core:window") {
            // A catalogue can list permissions the shell never grants: window close is listed
            // here, yet the decision table refuses it.
            const auto* p = c.find("deny-set-focus");
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->deny, std::vector<std::string>{"set_focus"});
            EXPECT_NE(c.find("allow-close"), nullptr);  // in the catalogue, not granted
        }
    }
}

TEST(PermissionSet, ResolutionReportsUnknownPermissions) {
    // resolve takes the catalogues first, then a capability. m:default names allow-b, which does
    // not exist because m lists only command a, so resolution fails and names it.
    auto bad = PermissionSet::resolve(R"({"m": {"commands": ["a"], "default": ["allow-b"]}})",
                                      R"({"local": true, "windows": ["main"], "permissions": ["m:default"]})");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "unknown permission m:allow-b");
    // Granting a deny permission yields a denied entry for plugin:m|b and allows nothing.
    auto deny = PermissionSet::resolve(R"({"m": {"commands": ["a", "b"], "default": []}})",
                                       R"({"local": true, "windows": ["main"], "permissions": ["m:deny-b"]})");
    ASSERT_TRUE(deny);
    EXPECT_TRUE(deny->allowed().empty());
    EXPECT_EQ(deny->denied().count("plugin:m|b"), 1u);
}

TEST(Origin, OnlyTheAppSchemeAtExactlyLocalhostIsLocal) {
    struct Case {
        const char* url;
        bool local;
    };
    // Only the scheme compares without regard to case. A port is allowed, but the host must be
    // exactly localhost. User info, fragment or path tricks, a trailing dot, an address, another
    // scheme, a missing // and the opaque null origin all classify as remote.
    const Case cases[] = {
        {"halvex://localhost/index.html", true},
        {"halvex://localhost", true},
        {"halvex://localhost:8080/x", true},
        {"HALVEX://localhost/", true},
        {"halvex://localhost.evil.com/", false},
        {"halvex://localhost@evil.com/", false},
        {"halvex://evil.com#@localhost", false},
        {"halvex://evil.com/localhost", false},
        {"halvex://localhost./", false},
        {"halvex://127.0.0.1/", false},
        {"https://localhost/", false},
        {"http://localhost/", false},
        {"ipc://localhost/", false},
        {"halvex:localhost", false},
        {"null", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Origin::classify(c.url).local, c.local) << c.url;
}

}  // namespace
