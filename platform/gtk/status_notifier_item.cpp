/*
 * Publishes a tray icon over D-Bus. An item object at kItemPath answers property reads and clicks,
 * and a menu object at kMenuPath serves a fixed menu model through the dbusmenu methods. create
 * exports both objects, then start subscribes to watcher signals, claims a per-process bus name
 * and watches the watcher's name. Registering with the watcher needs both the claimed name and a
 * known watcher owner, so whichever arrives second triggers it. Each appearance or loss of the
 * watcher bumps generation_, and replies tagged with an older generation are ignored.
 */
#include "platform/gtk/status_notifier_item.h"

#include <unistd.h>

#include <atomic>

#include "platform/gtk/icon_pixmap.h"

namespace platform::gtk {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";

// The vtables in export_objects look up their interfaces in this XML by name, so these names must
// match kItemInterface and kMenuInterface. GDBus checks incoming arguments against these
// signatures, which lets the handlers read params with fixed formats.
constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/>
    </method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg name="parentId" type="i" direction="in"/>
      <arg name="recursionDepth" type="i" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="revision" type="u" direction="out"/>
      <arg name="layout" type="(ia{sv}av)" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="propertyNames" type="as" direction="in"/>
      <arg name="properties" type="a(ia{sv})" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg name="id" type="i" direction="in"/>
      <arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="Event">
      <arg name="id" type="i" direction="in"/>
      <arg name="eventId" type="s" direction="in"/>
      <arg name="data" type="v" direction="in"/>
      <arg name="timestamp" type="u" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg name="events" type="a(isvu)" direction="in"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg name="id" type="i" direction="in"/>
      <arg name="needUpdate" type="b" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg name="ids" type="ai" direction="in"/>
      <arg name="updatesNeeded" type="ai" direction="out"/>
      <arg name="idErrors" type="ai" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg name="updatedProps" type="a(ia{sv})"/>
      <arg name="removedProps" type="a(ias)"/>
    </signal>
    <signal name="LayoutUpdated"><arg name="revision" type="u"/><arg name="parent" type="i"/></signal>
    <signal name="ItemActivationRequested"><arg name="id" type="i"/><arg name="timestamp" type="u"/></signal>
  </interface>
</node>)xml";

// The menu never changes, so its layout keeps its first revision.
constexpr guint32 kLayoutRevision = 1;

// Parsed once and kept for the whole process. A parse failure leaves it null, and create then
// fails.
GDBusNodeInfo* introspection() {
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    return info;
}

// Copies each element of an "as" array. The "&s" pointers borrow from the variant, so they are
// copied before the variant is released.
std::vector<std::string> strings(GVariant* array) {
    std::vector<std::string> out;
    GVariantIter iter;
    const char* s;
    g_variant_iter_init(&iter, array);
    while (g_variant_iter_next(&iter, "&s", &s)) out.emplace_back(s);
    return out;
}

// Carries a pending call's target; the generation tells whether the watcher
// it was meant for is still the current one.
struct Pending {
    StatusNotifierItem* self;
    // Taken from generation_ when the call is sent. The reply callback compares it with the
    // current value.
    unsigned generation;
};

// Only the destructor cancels cancellable_, so a cancelled reply must not touch self, which may
// already be freed.
bool cancelled(GError* error) { return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED); }

}  // namespace

// Fails without a bus or introspection data, or when exporting fails. On success the item has also
// started watching for the watcher.
Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(GDBusConnection* bus, std::string id,
                                                                       std::string title, const TrayIcon& icon,
                                                                       Handlers handlers) {
    if (!bus || !introspection()) return fail("no session bus for the status-bar icon");
    std::unique_ptr<StatusNotifierItem> item(
        new StatusNotifierItem(bus, std::move(id), std::move(title), icon, std::move(handlers)));
    // On failure the unique_ptr destroys the item, and its destructor unregisters whichever object
    // was exported.
    if (auto exported = item->export_objects(); !exported) return exported.error();
    item->start();
    return item;
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* bus, std::string id, std::string title,
                                       const TrayIcon& icon, Handlers handlers)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))),
      id_(std::move(id)),
      title_(std::move(title)),
      icon_id_(icon.id),
      image_(icon.image),
      tooltip_(icon.tooltip),
      menu_(icon.menu),
      handlers_(std::move(handlers)),
      cancellable_(g_cancellable_new()) {
    // Hosts find items by a name of this form; pid and a counter keep it unique.
    static std::atomic<unsigned> instances{0};
    // For example, the second item in process 4321 is named org.kde.StatusNotifierItem-4321-2.
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++instances);
}

StatusNotifierItem::~StatusNotifierItem() {
    // Cancelling first makes every outstanding reply callback return without touching self. The
    // subscription, watch and name claim are dropped next, so no further callbacks reach this
    // object.
    g_cancellable_cancel(cancellable_);
    if (host_signals_) g_dbus_connection_signal_unsubscribe(bus_, host_signals_);
    if (watch_) g_bus_unwatch_name(watch_);
    if (name_owner_) g_bus_unown_name(name_owner_);
    if (menu_object_) g_dbus_connection_unregister_object(bus_, menu_object_);
    if (item_object_) g_dbus_connection_unregister_object(bus_, item_object_);
    // Replies already queued (the "quit" click's, say) still go out.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    g_object_unref(cancellable_);
    g_object_unref(bus_);
}

Outcome StatusNotifierItem::export_objects() {
    // static because GDBus keeps using the vtable for as long as the object stays registered.
    static const GDBusInterfaceVTable item_vtable = {on_item_call, on_item_property, nullptr, {}};
    static const GDBusInterfaceVTable menu_vtable = {on_menu_call, on_menu_property, nullptr, {}};
    GError* error = nullptr;
    item_object_ = g_dbus_connection_register_object(
        bus_, kItemPath, g_dbus_node_info_lookup_interface(introspection(), kItemInterface), &item_vtable, this,
        nullptr, &error);
    // The menu is registered only if the item was. A failure in either call leaves error set and
    // is reported below.
    if (item_object_)
        menu_object_ = g_dbus_connection_register_object(
            bus_, kMenuPath, g_dbus_node_info_lookup_interface(introspection(), kMenuInterface), &menu_vtable, this,
            nullptr, &error);
    if (error) {
        std::string message = std::string("cannot export the status-bar icon: ") + error->message;
        g_error_free(error);
        return fail(message);
    }
    return Ok{};
}

void StatusNotifierItem::start() {
    // Matches any sender on the watcher's interface and path. The callback filters by the unique
    // name recorded when the watcher appeared, so signals from any other connection are ignored.
    host_signals_ = g_dbus_connection_signal_subscribe(
        bus_, nullptr, kWatcherInterface, nullptr, kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char* sender, const char*, const char*, const char* signal, GVariant*,
           gpointer data) {
            auto* self = static_cast<StatusNotifierItem*>(data);
            if (self->watcher_owner_.empty() || self->watcher_owner_ != sender) return;
            if (g_str_equal(signal, "StatusNotifierHostRegistered"))
                self->set_host(true);
            else if (g_str_equal(signal, "StatusNotifierHostUnregistered"))
                self->read_host_state();  // another host may still be there
        },
        this, nullptr);

    // With DO_NOT_QUEUE, a name already taken never calls the acquired callback, so the item never
    // registers.
    name_owner_ = g_bus_own_name_on_connection(
        bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const char*, gpointer data) {
            auto* self = static_cast<StatusNotifierItem*>(data);
            // Sets half of the precondition for registering. If the watcher is already known,
            // registration happens now; otherwise the watcher-appeared callback does it.
            self->name_acquired_ = true;
            self->register_with_watcher();
        },
        nullptr, this, nullptr);

    // Appears at start-up, or later when a panel starts or restarts: each
    // time the item registers again so the icon comes back.
    watch_ = g_bus_watch_name_on_connection(
        bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char* owner, gpointer data) {
            auto* self = static_cast<StatusNotifierItem*>(data);
            // Bumping the generation makes replies from calls to the previous watcher owner stale.
            ++self->generation_;
            self->watch_settled_ = true;
            self->watcher_owner_ = owner;
            // Host state starts as false and is read again only after the new registration
            // succeeds.
            self->registered_ = self->host_registered_ = false;
            self->register_with_watcher();
            // Listeners hear of the new watcher at once, while host_registered_ is still false.
            if (self->handlers_.changed) self->handlers_.changed();
        },
        [](GDBusConnection*, const char*, gpointer data) {
            auto* self = static_cast<StatusNotifierItem*>(data);
            ++self->generation_;
            self->watch_settled_ = true;
            // With no owner, register_with_watcher and read_host_state do nothing until a watcher
            // appears.
            self->watcher_owner_.clear();
            self->registered_ = self->host_registered_ = false;
            if (self->handlers_.changed) self->handlers_.changed();
        },
        this, nullptr);
}

void StatusNotifierItem::register_with_watcher() {
    // Runs only once both the bus name and a watcher owner are known.
    if (!name_acquired_ || watcher_owner_.empty()) return;
    // Addresses the watcher's unique name rather than the well-known one, so the call reaches the
    // owner this generation belongs to.
    g_dbus_connection_call(
        bus_, watcher_owner_.c_str(), kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
        g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back ownership of the Pending allocated below, so it is freed on every return
            // path.
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            if (reply) g_variant_unref(reply);
            bool ok = !error;
            bool gone = cancelled(error);
            if (error) g_error_free(error);
            // Cancelled or stale replies return here without changing any state.
            if (gone || pending->generation != pending->self->generation_) return;
            auto* self = pending->self;
            // A failed call leaves registered_ false, and the host is queried only after a
            // success.
            self->registered_ = ok;
            if (ok) self->read_host_state();
        },
        new Pending{this, generation_});
}

void StatusNotifierItem::read_host_state() {
    if (watcher_owner_.empty()) return;
    // Reads IsStatusNotifierHostRegistered through the standard Properties interface. The expected
    // reply type "(v)" turns a reply of any other shape into an error.
    g_dbus_connection_call(
        bus_, watcher_owner_.c_str(), kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            bool gone = cancelled(error);
            if (error) g_error_free(error);
            bool host = false;
            if (reply) {
                GVariant* value = nullptr;
                g_variant_get(reply, "(v)", &value);
                // A value that is not a boolean counts as no host.
                host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
                g_variant_unref(value);
                g_variant_unref(reply);
            }
            // The reply was already released above, so returning here leaks nothing.
            if (gone || pending->generation != pending->self->generation_) return;
            pending->self->set_host(host);
        },
        new Pending{this, generation_});
}

void StatusNotifierItem::set_host(bool registered) {
    // Only a change notifies, so repeated HostRegistered signals produce a single callback.
    if (host_registered_ == registered) return;
    host_registered_ = registered;
    if (handlers_.changed) handlers_.changed();
}

void StatusNotifierItem::icon_clicked(MouseButton button, int x, int y) {
    if (!handlers_.icon_event) return;
    IconEvent event;
    event.kind = IconEventKind::Click;
    event.icon_id = icon_id_;
    event.x = x;
    event.y = y;
    event.button = button;
    // Hosts call after the click is complete.
    event.phase = ButtonPhase::Released;
    handlers_.icon_event(event);
}

// The host opens the menu on a left or right click (the item says it is a
// menu), so opening it stands for that click.
void StatusNotifierItem::menu_opened() { icon_clicked(MouseButton::Left, 0, 0); }

void StatusNotifierItem::on_item_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant* params, GDBusMethodInvocation* call, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    // The host gets its reply before any handler runs, even one that ends the process.
    g_dbus_method_invocation_return_value(call, nullptr);
    gint32 x = 0, y = 0;
    // Scroll's "(is)" arguments do not fit "(ii)", so it returns before the read.
    if (g_str_equal(method, "Scroll")) return;
    g_variant_get(params, "(ii)", &x, &y);
    // For example, ContextMenu at (10, 20) becomes a right-button click at x 10, y 20.
    if (g_str_equal(method, "Activate"))
        self->icon_clicked(MouseButton::Left, x, y);
    else if (g_str_equal(method, "ContextMenu"))
        self->icon_clicked(MouseButton::Right, x, y);
    else if (g_str_equal(method, "SecondaryActivate"))
        self->icon_clicked(MouseButton::Middle, x, y);
}

GVariant* StatusNotifierItem::on_item_property(GDBusConnection*, const char*, const char*, const char*,
                                               const char* name, GError** error, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    std::string_view p = name;
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(self->id_.c_str());
    if (p == "Title") return g_variant_new_string(self->title_.c_str());
    if (p == "Status") return g_variant_new_string("Active");
    if (p == "WindowId") return g_variant_new_int32(0);
    // Only IconPixmap carries the image. The overlay and attention pixmaps are built from an empty
    // IconImage.
    if (p == "IconPixmap") return icon_pixmaps(self->image_);
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return icon_pixmaps(IconImage{});
    // Every icon name is an empty string, so the icon is given only as pixmaps.
    if (p == "IconThemePath" || p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" ||
        p == "AttentionMovieName")
        return g_variant_new_string("");
    // The tooltip text goes in the title slot, with an empty icon name, empty pixmaps and an empty
    // description.
    if (p == "ToolTip")
        return g_variant_new("(s@a(iiay)ss)", "", icon_pixmaps(IconImage{}), self->tooltip_.c_str(), "");
    // Declares the item a menu, so activation opens Menu, and menu_opened reports that as a left
    // click.
    if (p == "ItemIsMenu") return g_variant_new_boolean(TRUE);
    if (p == "Menu") return g_variant_new_object_path(kMenuPath);
    // Any name not handled above fails with UnknownProperty.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
}

void StatusNotifierItem::on_menu_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                      GVariant* params, GDBusMethodInvocation* call, gpointer data) {
    auto* self = static_cast<StatusNotifierItem*>(data);
    const DBusMenuModel& menu = self->menu_;
    std::string_view m = method;

    // Replies with kLayoutRevision every time. A null layout, for example for an unknown parent
    // id, fails the call with InvalidArgs.
    if (m == "GetLayout") {
        gint32 parent = 0, depth = -1;
        GVariant* names = nullptr;
        g_variant_get(params, "(ii@as)", &parent, &depth, &names);
        GVariant* layout = menu.layout(parent, depth, strings(names));
        g_variant_unref(names);
        if (!layout)
            g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no item %d", parent);
        else
            g_dbus_method_invocation_return_value(call, g_variant_new("(u@(ia{sv}av))", kLayoutRevision, layout));
        return;
    }
    if (m == "GetGroupProperties") {
        GVariant *ids = nullptr, *names = nullptr;
        g_variant_get(params, "(@ai@as)", &ids, &names);
        std::vector<std::string> wanted = strings(names);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        gsize count = 0;
        // Reads the ids as one contiguous gint32 block, and count becomes the number of ids.
        const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        // No ids asks for every item.
        for (gint32 id = 0; count == 0 && menu.contains(id); ++id)
            g_variant_builder_add(&out, "(i@a{sv})", id, menu.properties(id, wanted));
        // Ids whose properties come back null are left out of the reply.
        for (gsize i = 0; i < count; ++i)
            if (GVariant* props = menu.properties(list[i], wanted))
                g_variant_builder_add(&out, "(i@a{sv})", list[i], props);
        g_variant_unref(ids);
        g_variant_unref(names);
        g_dbus_method_invocation_return_value(call, g_variant_new("(a(ia{sv}))", &out));
        return;
    }
    // Asks the model for just the one named property. A missing item or property fails the call
    // with InvalidArgs.
    if (m == "GetProperty") {
        gint32 id = 0;
        const char* name = nullptr;
        g_variant_get(params, "(i&s)", &id, &name);
        GVariant* props = menu.properties(id, {name});
        GVariant* value = nullptr;
        if (props) {
            // props may be floating, so it is sunk to hold a reference while the value is looked
            // up, then released.
            g_variant_ref_sink(props);
            value = g_variant_lookup_value(props, name, nullptr);
            g_variant_unref(props);
        }
        if (!value)
            g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no property %s",
                                                  name);
        else
            g_dbus_method_invocation_return_value(call, g_variant_new("(v)", value));
        // lookup_value returned its own reference, which is released on both paths.
        if (value) g_variant_unref(value);
        return;
    }

    // The rest report to the shell; the host gets its answer first, so a
    // "quit" click is answered before the process ends.
    std::vector<std::pair<gint32, std::string>> events;
    // Set when the root menu is about to be shown. It is reported once, after the reply.
    bool opened = false;
    if (m == "Event") {
        gint32 id = 0;
        const char* event = nullptr;
        // The event's data and timestamp are not needed, so null skips them.
        g_variant_get(params, "(i&svu)", &id, &event, nullptr, nullptr);
        // An unknown id gets an error reply and records no event.
        if (!menu.contains(id)) {
            g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "no item %d", id);
            return;
        }
        events.emplace_back(id, event);
        g_dbus_method_invocation_return_value(call, nullptr);
    } else if (m == "EventGroup") {
        GVariantIter* iter = nullptr;
        g_variant_get(params, "(a(isvu))", &iter);
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gint32 id = 0;
        const char* event = nullptr;
        while (g_variant_iter_loop(iter, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (menu.contains(id))
                events.emplace_back(id, event);
            else
                g_variant_builder_add(&errors, "i", id);
        }
        g_variant_iter_free(iter);
        g_dbus_method_invocation_return_value(call, g_variant_new("(ai)", &errors));
    } else if (m == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(params, "(i)", &id);
        opened = id == DBusMenuModel::kRoot;
        // Always answers false, because the layout never changes.
        g_dbus_method_invocation_return_value(call, g_variant_new("(b)", FALSE));
    } else if (m == "AboutToShowGroup") {
        GVariant* ids = nullptr;
        g_variant_get(params, "(@ai)", &ids);
        GVariantBuilder updates, errors;
        g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        gsize count = 0;
        const gint32* list = static_cast<const gint32*>(g_variant_get_fixed_array(ids, &count, sizeof(gint32)));
        for (gsize i = 0; i < count; ++i) {
            if (!menu.contains(list[i])) g_variant_builder_add(&errors, "i", list[i]);
            if (list[i] == DBusMenuModel::kRoot) opened = true;
        }
        g_variant_unref(ids);
        g_dbus_method_invocation_return_value(call, g_variant_new("(aiai)", &updates, &errors));
    } else {
        g_dbus_method_invocation_return_error(call, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                              method);
        return;
    }

    // Every branch that reaches this point has already replied, so the handlers act only after the
    // host has its answer.
    if (opened) self->menu_opened();
    for (const auto& [id, event] : events) {
        if (event == "opened" && id == DBusMenuModel::kRoot) {
            self->menu_opened();
        } else if (event == "clicked") {
            // Only enabled items of kind Action reach menu_click. Clicks on any other item are
            // ignored.
            const MenuItem* item = menu.item(id);
            if (item && item->kind == MenuItemKind::Action && item->enabled && self->handlers_.menu_click)
                self->handlers_.menu_click(*item);
        }
    }
}

GVariant* StatusNotifierItem::on_menu_property(GDBusConnection*, const char*, const char*, const char*,
                                               const char* name, GError** error, gpointer) {
    std::string_view p = name;
    // Reports dbusmenu protocol version 3, left-to-right text, a normal status and an empty icon
    // theme path list.
    if (p == "Version") return g_variant_new_uint32(3);
    if (p == "TextDirection") return g_variant_new_string("ltr");
    if (p == "Status") return g_variant_new_string("normal");
    if (p == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", name);
    return nullptr;
}

}  // namespace platform::gtk
