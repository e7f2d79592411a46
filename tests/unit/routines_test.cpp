/*
 * Tests the seat app's window, tray icon and menu routines and its setup, against a fake app that
 * records each window call as a string. setup must add one tray icon, built from a copy of the
 * default window icon and holding show and quit menu items, and then one close guard on the main
 * window. Only the window labelled exactly "main" is handled: a close request hides it, or
 * minimises it while no tray icon is shown. A missing main window or default icon ends the process
 * with status 101 and a message naming routines.cpp.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "fakes.h"
#include "src/routines.h"

namespace {

using platform::WindowEvent;
using platform::WindowEventKind;

// A 32 x 32 icon whose bytes differ from pixel to pixel, so a copy that
// reorders or truncates shows.
struct IconFixture {
    // Four bytes per pixel for 32 by 32 pixels.
    std::array<std::uint8_t, 32 * 32 * 4> rgba{};
    IconFixture() {
        // i * 7 + 3 wraps modulo 256, so neighbouring bytes always differ; for example, bytes 0
        // and 1 are 3 and 10.
        for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    // The icon is given as a view into rgba, which is how the later test can tell a copy from a
    // shared buffer.
    void install(fakes::App& app) { app.context_.default_window_icon = {rgba.data(), 32, 32}; }
};

// Labels must match exactly, so "mainx" and "MAIN" are ignored; no event kind other than a close
// request touches the window.
TEST(WindowEventRoutine, HidesOnlyTheMainWindowOnlyOnCloseRequest) {
    fakes::App app;
    auto& main = app.add("main");
    auto& other = app.add("mainx");
    auto& upper = app.add("MAIN");
    for (auto kind : {WindowEventKind::Resized, WindowEventKind::Moved, WindowEventKind::Focused,
                      WindowEventKind::Blurred, WindowEventKind::ScaleFactorChanged, WindowEventKind::ThemeChanged,
                      WindowEventKind::Destroyed})
        seat::window_event_routine(app, main, WindowEvent(kind));
    seat::window_event_routine(app, other, WindowEvent(WindowEventKind::CloseRequested));
    seat::window_event_routine(app, upper, WindowEvent(WindowEventKind::CloseRequested));
    EXPECT_TRUE(main.calls.empty());
    EXPECT_TRUE(other.calls.empty());
    EXPECT_TRUE(upper.calls.empty());

    seat::window_event_routine(app, main, WindowEvent(WindowEventKind::CloseRequested));
    EXPECT_EQ(main.calls, std::vector<std::string>{"hide"});
}

TEST(WindowEventRoutine, MinimisesInsteadOfHidingWhileNoStatusIconIsShown) {
    fakes::App app;
    auto& main = app.add("main");
    app.tray_is_shown = false;
    seat::window_event_routine(app, main, WindowEvent(WindowEventKind::CloseRequested));
    app.tray_is_shown = true;
    seat::window_event_routine(app, main, WindowEvent(WindowEventKind::CloseRequested));
    // A close request minimises the window while no tray icon is shown, and hides it once one is.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"minimize", "hide"}));
}

TEST(Setup, BuildsTheTrayIconThenTheCloseGuard) {
    fakes::App app;
    IconFixture icon;
    icon.install(app);
    auto& main = app.add("main");
    ASSERT_TRUE(seat::setup(app));

    ASSERT_EQ(app.trays.size(), 1u);
    const platform::TrayIcon& tray = app.trays[0];
    ASSERT_EQ(tray.menu.items.size(), 2u);
    // The ids are fixed as show and quit, and the labels are compared exactly as given.
    const std::pair<const char*, const char*> expected[] = {{"show", "显示工作台"}, {"quit", "退出"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const platform::MenuItem& item = tray.menu.items[i];
        SCOPED_TRACE(item.id);
        EXPECT_EQ(item.id, expected[i].first);
        EXPECT_EQ(item.label, expected[i].second);
        EXPECT_EQ(item.kind, platform::MenuItemKind::Action);
        EXPECT_TRUE(item.enabled);
        EXPECT_TRUE(item.accelerator.empty());
        EXPECT_EQ(item.action, platform::StandardAction::Custom);
        EXPECT_TRUE(item.items.empty());
    }
    EXPECT_EQ(tray.tooltip, "Halvex 坐席工作台");
    EXPECT_TRUE(tray.title.empty());
    EXPECT_FALSE(tray.template_image);
    // Both handlers must be set, or clicks on the icon and its menu would go nowhere.
    EXPECT_TRUE(tray.on_icon_event);
    EXPECT_TRUE(tray.on_menu_event);

    // The image is a copy taken at setup: later changes to the source do not reach it.
    EXPECT_EQ(tray.image.width, 32);
    EXPECT_EQ(tray.image.height, 32);
    ASSERT_EQ(tray.image.rgba.size(), icon.rgba.size());
    EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), tray.image.rgba.begin()));
    // Equal contents at a different address prove the tray holds its own copy of the pixels.
    EXPECT_NE(tray.image.rgba.data(), icon.rgba.data());

    // Setup adds exactly one listener to the main window.
    EXPECT_EQ(main.listeners.size(), 1u) << "the close guard";
}

TEST(Setup, CloseGuardKeepsTheMainWindowAliveAndHidden) {
    fakes::App app;
    IconFixture icon;
    icon.install(app);
    auto& main = app.add("main");
    ASSERT_TRUE(seat::setup(app));
    const std::vector<platform::WindowEventRoutine> routines = {seat::window_event_routine};

    // Close, show, close: hidden each time, never closed.
    EXPECT_FALSE(main.request_close(app, routines));
    EXPECT_FALSE(main.visible);
    seat::show_main_window(app);
    EXPECT_TRUE(main.visible);
    EXPECT_FALSE(main.request_close(app, routines));
    EXPECT_FALSE(main.visible);
    // show_main_window contributes the "show" and "focus" calls between the two hides.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"hide", "show", "focus", "hide"}));

    // Other events pass the guard untouched.
    WindowEvent resize(WindowEventKind::Resized);
    for (auto& l : main.listeners) l(resize);
    // The guard leaves a resize event alone and does not prevent it.
    EXPECT_FALSE(resize.close_prevented());
}

// The tray's failure message becomes the setup error as is, and no close guard is installed after
// it.
TEST(Setup, AFailedTrayIconIsTheSetupErrorAndNothingFollows) {
    fakes::App app;
    IconFixture icon;
    icon.install(app);
    auto& main = app.add("main");
    app.tray_failure = "no tray today";
    auto status = seat::setup(app);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().message, "no tray today");
    EXPECT_TRUE(main.listeners.empty());
}

TEST(ShowMainWindow, ShowsThenFocusesAndLeavesOthersAlone) {
    fakes::App app;
    auto& other = app.add("settings");
    // Without a window labelled "main", the other window must not be shown or focused in its
    // place.
    seat::show_main_window(app);  // no main window: nothing happens
    EXPECT_TRUE(other.calls.empty());

    auto& main = app.add("main");
    main.visible = false;
    seat::show_main_window(app);
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "focus"}));

    // Minimised: show is still asked for, focus does nothing.
    main.calls.clear();
    main.minimized = true;
    seat::show_main_window(app);
    // Per the fake, focusing a minimised window is recorded as "focus-ignored", but show is still
    // requested first.
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "focus-ignored"}));
    EXPECT_TRUE(other.calls.empty());
}

// Every one of the 30 kind, button and phase combinations gets a fresh app; only the Click kind
// shows the window, whatever the button or phase.
TEST(IconEventRoutine, EveryClickShowsTheMainWindowAndNothingElseDoes) {
    using platform::IconEventKind;
    for (auto kind : {IconEventKind::Click, IconEventKind::DoubleClick, IconEventKind::Enter, IconEventKind::Move,
                      IconEventKind::Leave})
        for (auto button : {platform::MouseButton::Left, platform::MouseButton::Right, platform::MouseButton::Middle})
            for (auto phase : {platform::ButtonPhase::Pressed, platform::ButtonPhase::Released}) {
                fakes::App app;
                auto& main = app.add("main");
                main.visible = false;
                platform::IconEvent event;
                event.kind = kind;
                event.button = button;
                event.phase = phase;
                seat::icon_event_routine(app, event);
                std::vector<std::string> expected;
                if (kind == IconEventKind::Click) expected = {"show", "focus"};
                EXPECT_EQ(main.calls, expected) << static_cast<int>(kind) << "/" << static_cast<int>(button) << "/"
                                                << static_cast<int>(phase);
            }
}

// Ids are compared by their full bytes, with no case folding or trimming, and quit exits with code
// 0.
TEST(MenuEventRoutine, ActsOnExactlyShowAndQuit) {
    struct Case {
        std::string_view id;
        std::vector<std::string> window_calls;
        std::vector<int> exits;
    };
    const Case cases[] = {
        {"show", {"show", "focus"}, {}},
        {"quit", {}, {0}},
        {"Show", {}, {}},
        {"QUIT", {}, {}},
        {"sho", {}, {}},
        {"show ", {}, {}},
        {" quit", {}, {}},
        {std::string_view("quit\0", 5), {}, {}},
        {"", {}, {}},
        {"1", {}, {}},
        {"显示工作台", {}, {}},
    };
    for (const Case& c : cases) {
        fakes::App app;
        auto& main = app.add("main");
        main.visible = false;
        seat::menu_event_routine(app, c.id);
        EXPECT_EQ(main.calls, c.window_calls) << "id \"" << c.id << "\"";
        EXPECT_EQ(app.exit_codes, c.exits) << "id \"" << c.id << "\"";
    }

    // Without a main window "show" does nothing and "quit" still quits.
    fakes::App empty;
    seat::menu_event_routine(empty, "show");
    seat::menu_event_routine(empty, "quit");
    EXPECT_EQ(empty.exit_codes, std::vector<int>{0});
}

// The message must carry the file name and a line number; 101 is the status these fatal checks
// exit with.
TEST(SetupDeathTest, MissingMainWindowIsFatal) {
    EXPECT_EXIT(
        {
            fakes::App app;
            IconFixture icon;
            icon.install(app);
            app.add("other");
            (void)seat::setup(app);
        },
        testing::ExitedWithCode(101), "routines\\.cpp:[0-9]+: main window");
}

// No icon is installed here, so setup stops at the default window icon.
TEST(SetupDeathTest, MissingDefaultWindowIconIsFatal) {
    EXPECT_EXIT(
        {
            fakes::App app;
            app.add("main");
            (void)seat::setup(app);
        },
        testing::ExitedWithCode(101), "routines\\.cpp:[0-9]+: default window icon");
}

}  // namespace
