#include "platform/gtk/rendering.h"

#include <glib.h>

#include <filesystem>

namespace platform::gtk {

namespace {

bool has_render_node() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return true;
    return false;
}

bool kernel_module_loaded(const char* name) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path("/sys/module") / name, ec);
}

}  // namespace

void prepare_rendering() {
    // WebKit's DMA-BUF renderer leaves the window blank with NVIDIA's own
    // driver and with the VirtualBox and VMware virtual GPUs; there it draws
    // through shared memory instead. A value the user set is kept.
    if (kernel_module_loaded("nvidia") || kernel_module_loaded("vboxvideo") || kernel_module_loaded("vmwgfx"))
        g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void apply_rendering(WebKitSettings* settings) {
    // Without a GPU render node, accelerated compositing runs on software GL:
    // measured here about 100 MiB more per page and a slower first paint,
    // for nothing a workbench page needs.
    static const bool gpu = has_render_node();
    if (!gpu) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace platform::gtk
