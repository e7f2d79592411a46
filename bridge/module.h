#pragma once
// A module installed into the shell: a named table of page commands plus the
// page script that adapts it for pages. The commands arrive with the bridge.
#include <string>

namespace bridge {

struct Module {
    std::string name;
    std::string page_script;  // empty: the module has no page adapter
};

}  // namespace bridge
