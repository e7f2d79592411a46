/*
 * Flattens a Menu tree into numbered nodes for dbusmenu. The constructor makes node 0 a synthetic
 * submenu root, then add walks each item depth-first. Every item takes the next index as its
 * number and keeps its children as indices. properties builds one node's a{sv}, filtered by the
 * requested names. layout recurses through the children and nests those properties into (ia{sv}av)
 * tuples.
 */
#include "platform/gtk/dbus_menu_model.h"

#include <algorithm>

namespace platform::gtk {

namespace {

// An empty list means every property; otherwise a name must match exactly.
bool wanted(const std::vector<std::string>& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// The shortcut is one combination: modifiers in the order Control, Alt, Shift, then the key. For
// example, Primary|Shift with "z" gives [["Control","Shift","z"]].
void add_shortcut(GVariantBuilder* props, const Accelerator& accel) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    // Linux form: the command modifier is Control.
    if (accel.modifiers & (Accelerator::Primary | Accelerator::Control)) g_variant_builder_add(&keys, "s", "Control");
    if (accel.modifiers & Accelerator::Alt) g_variant_builder_add(&keys, "s", "Alt");
    if (accel.modifiers & Accelerator::Shift) g_variant_builder_add(&keys, "s", "Shift");
    g_variant_builder_add(&keys, "s", accel.key.c_str());
    GVariantBuilder combos;
    g_variant_builder_init(&combos, G_VARIANT_TYPE("aas"));
    g_variant_builder_add_value(&combos, g_variant_builder_end(&keys));
    g_variant_builder_add(props, "{sv}", "shortcut", g_variant_builder_end(&combos));
}

}  // namespace

DBusMenuModel::DBusMenuModel(const Menu& menu) {
    MenuItem root;
    root.kind = MenuItemKind::Submenu;
    nodes_.push_back(Node{std::move(root), {}});
    for (const auto& item : menu.items) {
        int id = add(item);  // grows nodes_: take no reference into it before this
        nodes_[kRoot].children.push_back(id);
    }
}

// Numbering is preorder, so a parent takes its index before its children. A bar of File(Close)
// then Edit numbers root 0, File 1, Close 2, Edit 3. Sub-items are cleared from the stored copy,
// so each node holds only its own fields.
int DBusMenuModel::add(const MenuItem& item) {
    int id = static_cast<int>(nodes_.size());
    MenuItem flat = item;
    flat.items.clear();
    nodes_.push_back(Node{std::move(flat), {}});
    for (const auto& child : item.items) {
        int child_id = add(child);
        // The code indexes by id again because the recursive add may have reallocated nodes_.
        nodes_[id].children.push_back(child_id);
    }
    return id;
}

const MenuItem* DBusMenuModel::item(int id) const {
    // The root is a synthetic node with no MenuItem of its own to hand out, so number 0 yields
    // nullptr.
    return id != kRoot && contains(id) ? &nodes_[id].item : nullptr;
}

GVariant* DBusMenuModel::properties(int id, const std::vector<std::string>& names) const {
    if (!contains(id)) return nullptr;
    const Node& node = nodes_[id];
    const MenuItem& item = node.item;
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // Separators carry only "type". The root gets no label, enabled or visible, and "visible" is
    // always TRUE.
    if (item.kind == MenuItemKind::Separator) {
        if (wanted(names, "type")) g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else if (id != kRoot) {
        if (wanted(names, "label"))
            g_variant_builder_add(&props, "{sv}", "label",
                                  g_variant_new_string(underscore_mnemonic(item.label).c_str()));
        if (wanted(names, "enabled"))
            g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(item.enabled));
        if (wanted(names, "visible")) g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(TRUE));
        if (!item.accelerator.empty() && wanted(names, "shortcut")) add_shortcut(&props, item.accelerator);
    }
    // Any submenu, the root included, reports children-display "submenu".
    if (item.kind == MenuItemKind::Submenu && wanted(names, "children-display"))
        g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
    return g_variant_builder_end(&props);
}

GVariant* DBusMenuModel::layout(int parent, int depth, const std::vector<std::string>& names) const {
    if (!contains(parent)) return nullptr;
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    // Depth 0 gives an empty child array. A negative depth stays -1 all the way down. Depth 1
    // lists the direct children, each with empty children of its own.
    if (depth != 0)
        for (int child : nodes_[parent].children)
            g_variant_builder_add(&children, "v", layout(child, depth < 0 ? -1 : depth - 1, names));
    return g_variant_new("(i@a{sv}av)", parent, properties(parent, names), &children);
}

}  // namespace platform::gtk
