/*
 * Drives the built-in app, window, webview, resources, menu, tray and image commands through the
 * fixture's dispatcher against the in-memory window shell. It checks their JSON answers, the calls
 * recorded on the fake window, and the event scripts pushed to the page. The expected sizes,
 * positions, title and theme come from the window state set in the BuiltinModules constructor. One
 * standalone test checks how current_monitor chooses among monitors. The remaining tests show that
 * a remote page, or a command outside the permission set, is refused with the ACL message before
 * any module acts.
 */
#include <gtest/gtest.h>

#include "builtin_fixture.h"
#include "shell/configuration.h"

namespace {

using namespace builtin_test;

class BuiltinModules : public BuiltinFixture {
protected:
    // The context built from the built-in literals supplies the name, version and identifier the
    // app commands answer. The window state set below is what the window queries and the resize
    // event payload report, and webview_rect is what the webview position and size commands
    // report.
    BuiltinModules() {
        app.context_ = shell::build_context().value();
        main_window.window_state.title = "Halvex 坐席工作台";
        main_window.window_state.inner_position = {100, 140};
        main_window.window_state.outer_position = {100, 100};
        main_window.window_state.inner_size = {1280, 860};
        main_window.window_state.outer_size = {1280, 900};
        main_window.window_state.scale_factor = 1;
        main_window.window_state.theme = platform::Theme::Dark;
        main_window.webview_rect = {{0, 28}, {1280, 832}};
    }
};

TEST_F(BuiltinModules, AppAnswersTheShellsIdentity) {
    // The app name is the product name without the space, while the window title set above keeps
    // it; they come from separate fields.
    EXPECT_EQ(call("app|name").json, "\"Halvex坐席工作台\"");
    EXPECT_EQ(call("app|version").json, "\"0.1.0\"");
    EXPECT_EQ(call("app|identifier").json, "\"com.tessaly.corvane-seat\"");
    EXPECT_EQ(call("app|shell_version").json, "\"0.1.0\"");
    EXPECT_EQ(call("app|bundle_type").json, "null");
    EXPECT_EQ(call("app|supports_multiple_windows").json, "true");
    // A channel handler must be a string of the form __CHANNEL__:ID; a bare "7" is refused with
    // the message checked just below.
    EXPECT_EQ(call("app|register_listener", {{"event", "back-button"}, {"handler", "__CHANNEL__:7"}}).json, "null");
    EXPECT_EQ(call("app|remove_listener", {{"event", "back-button"}, {"channelId", 7}}).json, "null");
    EXPECT_EQ(call("app|register_listener", {{"event", "x"}, {"handler", "7"}}).error(),
              "invalid channel value `7`, expected a string in the `__CHANNEL__:ID` format");
}

TEST_F(BuiltinModules, WindowShowHideAndFocusActOnTheWindow) {
    EXPECT_EQ(call("window|hide", {{"label", "main"}}).json, "null");
    EXPECT_EQ(call("window|is_visible").json, "false");
    // A hidden window is not focused; the fake records "focus-ignored". The same happens while it
    // is minimized, as the calls list shows.
    call("window|set_focus");  // hidden: not brought forward
    call("window|show");
    call("window|set_focus");
    main_window.minimized = true;
    call("window|set_focus");
    EXPECT_EQ(main_window.calls, (std::vector<std::string>{"hide", "focus-ignored", "show", "focus", "focus-ignored"}));
    EXPECT_EQ(call("window|is_minimized").json, "true");
    call("window|internal_toggle_maximize");
    EXPECT_EQ(call("window|is_maximized").json, "true");
    // Commands with no label act on the calling web view's window, as the earlier is_visible
    // shows, while an unknown label fails with "window not found".
    EXPECT_EQ(call("window|show", {{"label", "other"}}).error(), "window not found");
}

TEST_F(BuiltinModules, WindowEventsReachThePagesListeningToTheWindow) {
    // The helper sends a listen with handler 3, clears the scripts that the listen itself queued
    // so later checks see only event scripts, and returns the event id from the answer.
    auto listen = [&](const char* event, json::value target) {
        auto reply = call("event|listen", {{"event", event}, {"target", target}, {"handler", 3}});
        page_scripts();
        return json::value_to<std::uint32_t>(reply.value());
    };
    auto resize = listen("halvex://resize", {{"kind", "Window"}, {"label", "main"}});
    listen("halvex://resize", {{"kind", "Window"}, {"label", "other"}});
    auto focus = listen("halvex://focus", {{"kind", "Any"}});
    // Three listens on different targets still leave one platform listener on the window, so the
    // subscription is shared.
    ASSERT_EQ(main_window.listeners.size(), 1u) << "one subscription per window";

    // A resize yields a single script carrying the inner size, 1280 by 860, and only the id of the
    // listener aimed at window "main"; the one aimed at "other" is left out.
    main_window.listeners[0](platform::WindowEvent(platform::WindowEventKind::Resized));
    auto scripts = page_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_NE(scripts[0].find(R"({event: "halvex://resize", payload: {"width":1280,"height":860}}, [)" +
                              std::to_string(resize) + "])"),
              std::string::npos)
        << scripts[0];
    main_window.listeners[0](platform::WindowEvent(platform::WindowEventKind::Focused));
    EXPECT_NE(page_scripts().at(0).find("payload: null}, [" + std::to_string(focus) + "]"), std::string::npos);
    // No page listens for moves, so a Moved event produces no script.
    main_window.listeners[0](platform::WindowEvent(platform::WindowEventKind::Moved));
    EXPECT_TRUE(page_scripts().empty()) << "nobody listens to moves";

    // Committing the document again must not subscribe the window a second time.
    bridge->document_committed("main", kLocalUrl);
    EXPECT_EQ(main_window.listeners.size(), 1u);
}

TEST_F(BuiltinModules, WindowQueriesReadTheWindowState) {
    // The scale factor prints as 1E0 because it is a floating value in the JSON text.
    // cursor_position is null until the app has a cursor, which is set further down.
    const std::pair<const char*, const char*> cases[] = {
        {"title", "\"Halvex 坐席工作台\""},
        {"scale_factor", "1E0"},
        {"theme", "\"dark\""},
        {"inner_position", R"({"x":100,"y":140})"},
        {"outer_position", R"({"x":100,"y":100})"},
        {"inner_size", R"({"width":1280,"height":860})"},
        {"outer_size", R"({"width":1280,"height":900})"},
        {"is_focused", "false"},
        {"is_fullscreen", "false"},
        {"is_resizable", "true"},
        {"is_closable", "true"},
        {"is_decorated", "true"},
        {"is_always_on_top", "false"},
        {"is_enabled", "true"},
        {"is_maximizable", "true"},
        {"is_minimizable", "true"},
        {"activity_name", "null"},
        {"scene_identifier", "null"},
        {"get_all_windows", R"(["main"])"},
        {"cursor_position", "null"},
    };
    for (auto [command, answer] : cases) EXPECT_EQ(call(std::string("window|") + command).json, answer) << command;
    app.cursor = platform::PhysicalPosition{5, 6};
    EXPECT_EQ(call("window|cursor_position").json, R"({"x":5,"y":6})");
}

// The window's outer rectangle is at 100,100 with size 1280 by 900, so its centre, 740,550, lies
// on "left". That is why current_monitor answers "left". Point x 2000.5 falls in "right", which
// spans 1920 to 4480, and -1,0 lies on no monitor, so that answer is null.
TEST_F(BuiltinModules, MonitorsInPhysicalPixels) {
    auto left = R"({"name":"left","position":{"x":0,"y":0},"size":{"width":1920,"height":1080},)"
                R"("workArea":{"position":{"x":0,"y":32},"size":{"width":1920,"height":1048}},"scaleFactor":1E0})";
    auto monitors = call("window|available_monitors").value().as_array();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(json::serialize(monitors[0]), left);
    EXPECT_EQ(call("window|primary_monitor").json, left);
    EXPECT_EQ(call("window|current_monitor").json, left);
    EXPECT_EQ(call("window|monitor_from_point", {{"x", 2000.5}, {"y", 10}}).value().at("name"), "right");
    EXPECT_EQ(call("window|monitor_from_point", {{"x", -1}, {"y", 0}}).json, "null");
}

// Monitor "a" spans x 0 to 100 and "b" spans 100 to 200. The window at x 40 with width 100 has its
// centre at 90, so "a" wins. At 500,500 no monitor holds the centre, so the primary "b" is chosen,
// and an empty list gives nullptr.
TEST(CurrentMonitor, TheOneHoldingTheWindowCentreElseThePrimary) {
    std::vector<platform::Monitor> monitors = {{"a", {{0, 0}, {100, 100}}, {}, 1, false},
                                               {"b", {{100, 0}, {100, 100}}, {}, 1, true}};
    platform::WindowState s;
    s.outer_position = {40, 10};
    s.outer_size = {100, 20};  // centre at x 90: on "a" though mostly on "b"
    EXPECT_EQ(bridge::current_monitor(monitors, s)->name, "a");
    s.outer_position = {500, 500};
    EXPECT_EQ(bridge::current_monitor(monitors, s)->name, "b");
    EXPECT_EQ(bridge::current_monitor({}, s), nullptr);
}

TEST_F(BuiltinModules, WebviewCommands) {
    // Position and size come from webview_rect, not from the window. Toggling devtools is recorded
    // among the window's calls.
    EXPECT_EQ(call("webview|get_all_webviews").json, R"([{"label":"main","windowLabel":"main"}])");
    EXPECT_EQ(call("webview|webview_position", {{"label", "main"}}).json, R"({"x":0,"y":28})");
    EXPECT_EQ(call("webview|webview_size").json, R"({"width":1280,"height":832})");
    EXPECT_EQ(call("webview|internal_toggle_devtools").json, "null");
    EXPECT_EQ(main_window.calls, std::vector<std::string>{"toggle-devtools"});
    EXPECT_EQ(call("webview|webview_size", {{"label", "nope"}}).error(), "webview not found");
}

TEST_F(BuiltinModules, ResourcesCloseOnlyWhatExists) {
    // The table closes an id once: the second close of the same id returns false.
    EXPECT_EQ(call("resources|close", {{"rid", 3}}).error(), "resource id 3 not found");
    bridge::ResourceTable table;
    auto rid = table.add(std::make_shared<int>(1));
    EXPECT_TRUE(table.close(rid));
    EXPECT_FALSE(table.close(rid));
}

// Menu, tray and image have no registered module, so they fail as not found. window|close,
// however, is checked against permissions before any module lookup.
TEST_F(BuiltinModules, MenuTrayAndImageAreNotBuiltYet) {
    EXPECT_EQ(call("menu|new", {{"kind", "Menu"}}).error(), "plugin menu not found");
    EXPECT_EQ(call("tray|get_by_id", {{"id", "x"}}).error(), "plugin tray not found");
    EXPECT_EQ(call("image|size", {{"rid", 1}}).error(), "plugin image not found");
    // Commands the set grants to nobody are still refused first.
    EXPECT_EQ(call("window|close").error(), "Command plugin:window|close not allowed by ACL");
}

TEST_F(BuiltinModules, TheRemotePageReachesNoneOfThem) {
    // Once the remote page is committed, each command gets the ACL message, and the empty calls
    // list shows nothing reached the window.
    bridge->document_committed("main", kRemoteUrl);
    for (const char* command : {"app|name", "window|hide", "webview|get_all_webviews", "path|join", "resources|close"})
        EXPECT_EQ(call(command, json::object{}, "main", kRemoteUrl).error(),
                  "Command plugin:" + std::string(command) + " not allowed by ACL");
    EXPECT_TRUE(main_window.calls.empty());
}

}  // namespace
