#pragma once
// The status-bar icon as data: what the shell asks the window shell to show,
// and the events the icon reports back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu.h"

namespace platform {

class App;

enum class IconEventKind { Click, DoubleClick, Enter, Move, Leave };
enum class MouseButton { Left, Right, Middle };
enum class ButtonPhase { Pressed, Released };

struct IconEvent {
    IconEventKind kind = IconEventKind::Click;
    std::string icon_id;
    int x = 0, y = 0;  // screen position, where the desktop tells it
    // Meaningful for clicks only.
    MouseButton button = MouseButton::Left;
    ButtonPhase phase = ButtonPhase::Pressed;
};

using IconEventRoutine = std::function<void(App&, const IconEvent&)>;
// Receives the identifier of a clicked item of any of the application's menus.
using MenuEventRoutine = std::function<void(App&, std::string_view id)>;

// An image of its own, copied when the icon is built.
struct IconImage {
    std::vector<std::uint8_t> rgba;  // rows top to bottom
    int width = 0, height = 0;
};

struct TrayIcon {
    std::string id;  // empty: the platform makes one
    IconImage image;
    bool template_image = false;  // false: drawn in its own colours
    std::string tooltip;
    std::string title;  // text beside the image; empty: none
    Menu menu;
    IconEventRoutine on_icon_event;  // this icon's events only
    MenuEventRoutine on_menu_event;  // registered application-wide
};

}  // namespace platform
