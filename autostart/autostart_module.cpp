#include "autostart/autostart_module.h"

namespace autostart {

bridge::Module module() { return bridge::Module("autostart"); }

}  // namespace autostart
