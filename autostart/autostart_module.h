#pragma once
#include <memory>

#include "autostart/login_item.h"
#include "bridge/module.h"

namespace autostart {

// The "autostart" module: switches the per-user login item on and off and
// tells whether it is on. The item is made when the module is installed.
using LoginItemFactory = std::function<platform::Result<std::unique_ptr<LoginItem>>(const platform::App&)>;
bridge::Module module(LoginItemFactory make_item);

// The shell's: this desktop's mechanism (the XDG autostart entry on Linux,
// the launchd agent on macOS) for the running executable, no arguments.
bridge::Module module();

}  // namespace autostart
