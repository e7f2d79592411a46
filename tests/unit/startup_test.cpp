/*
 * Checks that seat::start ends the process with status 101 and a single line naming the failing
 * step, with StartupHooks used to inject each failure. Also checks that run_on_thread gives the
 * context thread at least an 8 MiB stack and the expected name.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "src/startup.h"

namespace {

// Each failure on the way to the event loop: one line, status 101.
TEST(StartupDeathTest, FailingRandomSource) {
    seat::StartupHooks hooks;
    // EIO is 5 on Linux, which is where "(os error 5)" comes from.
    hooks.random = [](std::span<std::uint8_t>) { return EIO; };
    EXPECT_EXIT(seat::start(hooks), testing::ExitedWithCode(101),
                "^failed to draw the invoke key from the operating system's random source: .* \\(os error 5\\)\n$");
}

TEST(StartupDeathTest, ContextThreadCannotBeCreated) {
    seat::StartupHooks hooks;
    // EAGAIN is 11 on Linux, and its system text appears in the message.
    hooks.run_thread = [](std::size_t, const char*, std::function<void()>) { return EAGAIN; };
    EXPECT_EXIT(seat::start(hooks), testing::ExitedWithCode(101),
                "^unable to create thread with 8MiB stack: Resource temporarily unavailable \\(os error 11\\)\n$");
}

TEST(StartupDeathTest, ContextConstructionFails) {
    seat::StartupHooks hooks;
    // A version that cannot be parsed makes the context constructor fail.
    hooks.literals.version = "zero.one";
    EXPECT_EXIT(seat::start(hooks), testing::ExitedWithCode(101),
                "^failed to construct the application context: invalid version \"zero.one\".*\n$");
}

// With neither display variable set, no display connection can be made.
TEST(StartupDeathTest, BuildingTheApplicationWithoutDisplayFails) {
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            seat::start();
        },
        testing::ExitedWithCode(101), "^failed to run the application: .*\n$");
}

TEST(Startup, ContextThreadHasTheStackAndName) {
    std::size_t stack = 0;
    std::string name;
    int err = seat::run_on_thread(seat::kContextThreadStack, seat::kContextThreadName, [&] {
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        // Linux thread names are limited to 16 bytes, including the terminating NUL.
        char buf[16] = {};
        pthread_getname_np(pthread_self(), buf, sizeof buf);
        name = buf;
    });
    EXPECT_EQ(err, 0);
    // At least 8 MiB, since the system may round the requested stack size up.
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_EQ(name, "build-app-ctx");
}

}  // namespace
