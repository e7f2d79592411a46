#pragma once
// The application menu bar the window shell installs when the shell brings
// none of its own. Linux form: Control is the command modifier, full screen
// sits on F11, and the macOS-only Services and Hide Others are left out.
#include <string_view>

#include "platform/menu.h"

namespace platform {

// app_name: the name the desktop reports for the running application.
Menu default_menu_bar(std::string_view app_name);

}  // namespace platform
