#include <gtest/gtest.h>

#include "fakes.h"
#include "src/routines.h"

namespace {

using platform::WindowEvent;
using platform::WindowEventKind;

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

TEST(Setup, CloseGuardKeepsTheMainWindowAliveAndHidden) {
    fakes::App app;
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
    EXPECT_EQ(main.calls, (std::vector<std::string>{"hide", "show", "focus", "hide"}));

    // Other events pass the guard untouched.
    WindowEvent resize(WindowEventKind::Resized);
    for (auto& l : main.listeners) l(resize);
    EXPECT_FALSE(resize.close_prevented());
}

TEST(ShowMainWindow, ShowsThenFocusesAndLeavesOthersAlone) {
    fakes::App app;
    auto& other = app.add("settings");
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
    EXPECT_EQ(main.calls, (std::vector<std::string>{"show", "focus-ignored"}));
    EXPECT_TRUE(other.calls.empty());
}

TEST(SetupDeathTest, MissingMainWindowIsFatal) {
    EXPECT_EXIT(
        {
            fakes::App app;
            app.add("other");
            (void)seat::setup(app);
        },
        testing::ExitedWithCode(101), "routines\\.cpp:[0-9]+: main window");
}

}  // namespace
