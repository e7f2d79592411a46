#pragma once
#include "bridge/module.h"

namespace autostart {

// The "autostart" module: switches the per-user login item on and off.
bridge::Module module();

}  // namespace autostart
