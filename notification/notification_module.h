#pragma once
#include "bridge/module.h"

namespace notification {

// The "notification" module with its page adapter.
bridge::Module module();

}  // namespace notification
