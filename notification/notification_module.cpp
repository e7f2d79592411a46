#include "notification/notification_module.h"

namespace notification {

bridge::Module module() { return bridge::Module{"notification", {}}; }

}  // namespace notification
