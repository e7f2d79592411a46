#pragma once
#include <memory>
#include <string>

#include "bridge/module.h"
#include "bridge/modules/event_registry.h"

namespace bridge {

// The built-in "event" module: listen, unlisten, emit, emit_to. Its page
// script is the event internals object.
Module event_module(std::shared_ptr<EventRegistry> registry);

}  // namespace bridge
