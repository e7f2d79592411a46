#pragma once
// The path from process start to the event loop. The random source and the
// thread start are parameters so that each failure on the path can be tested.
#include <cstddef>
#include <functional>

#include "bridge/invoke_key.h"
#include "shell/configuration.h"

namespace seat {

// Runs fn on a new thread with the given stack and name and waits for it;
// returns 0, or the errno of a failed thread creation.
using ThreadRunner = std::function<int(std::size_t stack_size, const char* name, std::function<void()> fn)>;
int run_on_thread(std::size_t stack_size, const char* name, std::function<void()> fn);

struct StartupHooks {
    bridge::RandomSource random = bridge::os_random;
    ThreadRunner run_thread = run_on_thread;
    shell::Literals literals = shell::built_in_literals();
};

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;
inline constexpr const char* kContextThreadName = "build-app-ctx";

// Never returns: runs the application, or ends the process with status 101
// and one line on standard error.
[[noreturn]] void start(const StartupHooks& hooks = {});

}  // namespace seat
