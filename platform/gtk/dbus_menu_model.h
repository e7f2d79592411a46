#pragma once
// A Menu as com.canonical.dbusmenu sends it: numbered items, a layout tree
// and item properties. Plain GLib values, no bus and no toolkit, so the
// conversion can be checked on its own.
#include <glib.h>

#include <string>
#include <vector>

#include "platform/menu.h"

namespace platform::gtk {

class DBusMenuModel {
public:
    static constexpr int kRoot = 0;

    explicit DBusMenuModel(const Menu& menu);

    bool contains(int id) const { return id >= 0 && static_cast<std::size_t>(id) < nodes_.size(); }
    // The item behind a number; nullptr for the root and unknown numbers.
    const MenuItem* item(int id) const;
    // GetLayout's (ia{sv}av) below `parent`, `depth` levels deep (-1: all),
    // with only the named properties (empty: all). nullptr when `parent` is
    // unknown. Floating reference.
    GVariant* layout(int parent, int depth, const std::vector<std::string>& names) const;
    // a{sv} of one item; nullptr when `id` is unknown. Floating reference.
    GVariant* properties(int id, const std::vector<std::string>& names) const;

private:
    struct Node {
        MenuItem item;  // without its sub-items; those are children
        std::vector<int> children;
    };
    int add(const MenuItem& item);

    std::vector<Node> nodes_;  // index = dbusmenu number
};

}  // namespace platform::gtk
