/*
 * Converts an RGBA image to the per-pixel A, R, G, B byte layout and wraps it in an a(iiay) pixmap
 * list. An image whose buffer does not match its size yields an empty list rather than an error.
 */
#include "platform/gtk/icon_pixmap.h"

namespace platform::gtk {

std::vector<std::uint8_t> argb32_from_rgba(const IconImage& image) {
    // Non-positive dimensions count as zero pixels, so negative ints are never cast to huge sizes.
    const std::size_t pixels = image.width > 0 && image.height > 0
                                   ? static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)
                                   : 0;
    // The buffer must hold exactly four bytes per pixel; a short or long one gives an empty
    // result.
    if (pixels == 0 || image.rgba.size() != pixels * 4) return {};
    std::vector<std::uint8_t> argb(pixels * 4);
    for (std::size_t i = 0; i < pixels * 4; i += 4) {
        // Alpha moves from the last byte to the first: RGBA 10, 20, 30, 255 becomes 255, 10, 20,
        // 30.
        argb[i] = image.rgba[i + 3];
        argb[i + 1] = image.rgba[i];
        argb[i + 2] = image.rgba[i + 1];
        argb[i + 3] = image.rgba[i + 2];
    }
    return argb;
}

GVariant* icon_pixmaps(const IconImage& image) {
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("a(iiay)"));
    std::vector<std::uint8_t> argb = argb32_from_rgba(image);
    if (!argb.empty()) {
        GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        // The @ay format takes the floating byte array as is, and the builder consumes it.
        g_variant_builder_add(&list, "(ii@ay)", image.width, image.height, bytes);
    }
    return g_variant_builder_end(&list);
}

}  // namespace platform::gtk
