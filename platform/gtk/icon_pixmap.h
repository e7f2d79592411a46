#pragma once
// Icon images in the form StatusNotifierItem hosts read: a(iiay), each pixel
// ARGB32 in network byte order, not premultiplied.
#include <glib.h>

#include <cstdint>
#include <vector>

#include "platform/tray.h"

namespace platform::gtk {

// RGBA rows to A,R,G,B bytes per pixel; empty when the image is inconsistent.
std::vector<std::uint8_t> argb32_from_rgba(const IconImage& image);
// a(iiay) with the one image, or no image at all. Floating reference.
GVariant* icon_pixmaps(const IconImage& image);

}  // namespace platform::gtk
