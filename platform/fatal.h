#pragma once
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform {

// Start-up failures end the process: one line on standard error, then the
// status (101 unless said otherwise).
[[noreturn]] inline void fatal(std::string_view message, int status = 101) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace platform
