#pragma once
#include <webkit2/webkit2.h>

namespace platform::gtk {

// Chooses how web views draw from what the machine offers; call once before
// the first web view exists, then on each web view's settings.
void prepare_rendering();
void apply_rendering(WebKitSettings* settings);

}  // namespace platform::gtk
