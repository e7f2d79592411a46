#pragma once
// Putting one notification on the desktop and, when asked to, waiting for
// the user's answer to it.
#include <optional>
#include <string>
#include <vector>

#include "notification/options.h"

namespace notification {

struct Delivery {
    std::string title;
    std::string body;
    std::optional<std::string> sound;  // none when absent or empty
    std::vector<Action> buttons;       // waiting mode only
    bool waiting = false;
};

struct DeliveryAnswer {
    enum class Kind { None, Button, Click } kind = Kind::None;
    std::size_t button = 0;  // index into Delivery::buttons
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Blocks: fire-and-forget until delivered (2 s at most); waiting until
    // the user answers or the notification goes away.
    virtual DeliveryAnswer deliver(const Delivery& delivery) = 0;
};

}  // namespace notification
