/*
 * Drives the autostart module through the bridge as a page would, with a login item that writes
 * desktop entries under a temporary home directory. The fixture installs the module, attaches the
 * view and commits a local page. call posts one command message and returns the single script
 * evaluated in reply.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "autostart/autostart_module.h"
#include "bridge_fixture.h"

namespace {

using namespace bridge_test;
namespace json = bridge::json;
namespace fs = std::filesystem;

class AutostartModule : public BridgeFixture {
protected:
    AutostartModule() {
        char templ[] = "/tmp/autostart-XXXXXX";
        // mkdtemp fills in the template in place; the directory and all its contents are removed
        // in the destructor.
        home = mkdtemp(templ);
        install(autostart::current_executable().value());
    }
    ~AutostartModule() override { fs::remove_all(home); }

    void install(std::string program) {
        // Each install builds a fresh module whose login item targets the given program and whose
        // environment reports the temporary home and an empty second value, so the entry lands
        // where entry() looks.
        auto module = autostart::module([this, program](const platform::App&) {
            autostart::Environment env{[h = home.string()] { return std::optional<std::string>(h); },
                                       [] { return std::optional<std::string>(); }};
            return platform::Result<std::unique_ptr<autostart::LoginItem>>(
                std::make_unique<autostart::XdgAutostart>(
                    autostart::Description{"Halvex坐席工作台", "com.tessaly.corvane-seat", program, {}}, env));
        });
        // Reinstalling replaces the bridge, so a second install in a test drops the first one's
        // module.
        bridge = std::make_unique<bridge::Bridge>(app, fixed_key(7), std::vector<bridge::Module>{module},
                                                  bridge::PermissionSet::shell());
        bridge->attach(*view, "main");
        bridge->document_committed("main", kLocalUrl);
    }

    std::string call(const std::string& command) {
        bridge->handle_posted_message(
            "main", json::serialize(json::object{{"cmd", "plugin:autostart|" + command},
                                                 {"callback", 1},
                                                 {"error", 2},
                                                 {"payload", json::object{}},
                                                 {std::string(bridge::names::kInvokeKeyField), fixed_key(7).text()}}));
        auto scripts = evaluated();
        // More or fewer than one answer becomes a count string, so the comparison fails with a
        // readable value.
        return scripts.size() == 1 ? scripts[0] : "(" + std::to_string(scripts.size()) + " answers)";
    }

    fs::path entry() const { return home / ".config/autostart/com.tessaly.corvane-seat.desktop"; }
    fs::path home;
};

std::string ok(const char* value) { return std::string("window.__HALVEX_INTERNALS__.runCallback(1, ") + value + ")"; }

TEST_F(AutostartModule, SwitchesTheLoginItemFromALocalPage) {
    EXPECT_EQ(call("is_enabled"), ok("false"));
    EXPECT_EQ(call("enable"), ok("null"));
    EXPECT_TRUE(fs::exists(entry()));
    EXPECT_EQ(call("is_enabled"), ok("true"));
    EXPECT_EQ(call("disable"), ok("null"));
    // Disabling twice answers null both times; a missing entry is not an error.
    EXPECT_EQ(call("disable"), ok("null"));
    EXPECT_EQ(call("is_enabled"), ok("false"));
}

TEST_F(AutostartModule, FailuresAreTheMessages) {
    install("/nonexistent/corvane-seat");
    EXPECT_EQ(call("enable"),
              "window.__HALVEX_INTERNALS__.runCallback(2, \"app path doesn't exist: /nonexistent/corvane-seat\")");
}

TEST_F(AutostartModule, TheWorkbenchPageCanNeitherSwitchNorAsk) {
    bridge->document_committed("main", kRemoteUrl);
    for (const char* command : {"enable", "disable", "is_enabled"})
        EXPECT_EQ(call(command), std::string("window.__HALVEX_INTERNALS__.runCallback(2, \"Command plugin:autostart|") +
                                     command + " not allowed by ACL\")");
    // A refused call must leave the file system untouched: not even the config directory appears.
    EXPECT_FALSE(fs::exists(home / ".config"));
}

}  // namespace
