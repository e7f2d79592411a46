#pragma once
// What an application is built from. The values are the shell's
// (shell/configuration.cpp); the types belong to the window shell so that a
// backend can build windows without knowing where the values came from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/assets.h"

namespace platform {

struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::string pre_release;  // empty: none
    std::string build;        // empty: none
};

struct WindowConfig {
    std::string label = "main";
    bool create = true;
    std::string url;  // absolute URL of the page the window opens
    std::string title;
    int width = 800, height = 600;
    std::optional<int> min_width, min_height, max_width, max_height;
    std::optional<int> x, y;
    bool center = false;
    bool resizable = true, maximizable = true, minimizable = true, closable = true;
    bool fullscreen = false, maximized = false;
    bool focus = true, visible = true, decorations = true;
    bool always_on_top = false, skip_taskbar = false;
    bool drag_drop = true;
    bool zoom_hotkeys = false;
    bool incognito = false;
    bool javascript_disabled = false;
};

struct Config {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    bool global_api = true;
    std::vector<std::string> bundle_icons;
    std::string minimum_system_version;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;
    std::string authors;
    std::string description;
    std::string package_name;
};

// Raw RGBA, rows top to bottom, used in place.
struct Icon {
    const std::uint8_t* rgba = nullptr;
    int width = 0, height = 0;
};

struct Context {
    Config config;
    AssetTable assets;
    Icon default_window_icon;
    PackageInfo package;
    std::string message_pattern = "brownfield";
    // Page scripts injected after the bridge scripts, in order.
    std::vector<std::string> global_api_scripts;
};

}  // namespace platform
