#pragma once
#include <webkit2/webkit2.h>

#include "platform/assets.h"

namespace platform::gtk {

inline constexpr const char* kAppScheme = "halvex";

// Serves the embedded assets under halvex://localhost/ on the context.
void register_app_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace platform::gtk
