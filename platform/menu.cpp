/*
 * Builds menu items with their identifiers and rewrites the "&" mnemonic markers in labels.
 * Factories that take no identifier draw one from next_menu_id. display_label and
 * underscore_mnemonic share one scanner and differ only in what they emit at a marker and for
 * ordinary characters.
 */
#include "platform/menu.h"

#include <atomic>

namespace platform {

MenuItem MenuItem::with_id(std::string id, std::string label, bool enabled, Accelerator accelerator) {
    MenuItem item;
    item.id = std::move(id);
    item.label = std::move(label);
    item.enabled = enabled;
    item.accelerator = std::move(accelerator);
    return item;
}

MenuItem MenuItem::standard(std::string label, StandardAction action, Accelerator accelerator) {
    // Standard items are always created enabled.
    MenuItem item = with_id(next_menu_id(), std::move(label), true, std::move(accelerator));
    item.action = action;
    return item;
}

MenuItem MenuItem::separator() {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    // Separators also draw a generated identifier, so no two generated items share one.
    item.id = next_menu_id();
    return item;
}

MenuItem MenuItem::submenu(std::string label, std::vector<MenuItem> items, SubmenuRole role) {
    MenuItem item;
    item.kind = MenuItemKind::Submenu;
    item.id = next_menu_id();
    item.label = std::move(label);
    item.role = role;
    item.items = std::move(items);
    return item;
}

std::string next_menu_id() {
    // The atomic increment gives every call, from any thread, a distinct number; the first
    // identifier is "1".
    static std::atomic<unsigned long long> counter{0};
    return std::to_string(++counter);
}

namespace {

// Walks the "&" markers; marker(out) is called where a mnemonic starts.
template <class Marker, class Plain>
std::string rewrite(std::string_view label, Marker marker, Plain plain) {
    std::string out;
    out.reserve(label.size() + 2);
    for (std::size_t i = 0; i < label.size(); ++i) {
        char c = label[i];
        if (c != '&') {
            plain(out, c);
        } else if (i + 1 < label.size() && label[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (i + 1 < label.size()) {
            // Only the marker's output is emitted here; the marked character follows through plain
            // on the next pass. "&File" becomes "File" for display and "_File" for GTK.
            marker(out);
        }
        // A lone "&" at the end marks nothing and is dropped.
    }
    return out;
}

}  // namespace

std::string display_label(std::string_view label) {
    return rewrite(label, [](std::string&) {}, [](std::string& out, char c) { out += c; });
}

std::string underscore_mnemonic(std::string_view label) {
    return rewrite(
        label, [](std::string& out) { out += '_'; },
        [](std::string& out, char c) {
            // Doubling keeps a literal underscore from reading as a mnemonic: "&Save_As" becomes
            // "_Save__As".
            if (c == '_') out += '_';
            out += c;
        });
}

}  // namespace platform
