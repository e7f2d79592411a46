/*
 * Builds the "window" module. It has commands that read or change one window chosen by label,
 * queries of the whole desktop's windows, monitors and cursor, and forwarding of native window
 * events to listening pages as built-in events. The installed application sits in a shared slot
 * that every handler dereferences. The on_document hook attaches one event listener per window,
 * the first time that window's web view commits a document. A shared set of labels keeps later
 * documents from attaching again.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

#include "bridge/call.h"
#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/geometry_json.h"
#include "bridge/modules/page_scripts.h"
#include "platform/app.h"

namespace bridge {

namespace {

// The window a command names by "label", the calling window by default.
platform::Result<platform::Window*> target_window(platform::App& app, const Call& call) {
    auto label = Arguments(call).optional<std::string>("label");
    if (!label) return label.error();
    // Without "label" the command acts on the window the call came from.
    std::string name = label->value_or(std::string(call.window));
    platform::Window* window = app.window(name);
    if (!window) return platform::fail("window not found");
    return window;
}

using WindowQuery = std::function<json::value(platform::App&, platform::Window&)>;

const platform::Monitor* containing(const std::vector<platform::Monitor>& monitors, platform::PhysicalPosition p) {
    for (const auto& m : monitors) {
        const auto& b = m.bounds;
        // Bounds are half-open: on a 1920-wide monitor at x=0, the point x=1920 lies outside it.
        // When monitors overlap, the first in list order wins.
        if (p.x >= b.position.x && p.y >= b.position.y && p.x < b.position.x + b.size.width &&
            p.y < b.position.y + b.size.height)
            return &m;
    }
    return nullptr;
}

json::value monitor_or_null(const platform::Monitor* m) { return m ? to_json(*m) : json::value(nullptr); }

// The built-in event a window event becomes, with its payload; nothing for
// the kinds pages do not hear.
std::optional<std::pair<std::string_view, json::value>> page_event(const platform::WindowEvent& event,
                                                                   const platform::Window& window) {
    using K = platform::WindowEventKind;
    switch (event.kind()) {
        case K::Resized:
            // Resize and move payloads are read from the window's state at the time the event is
            // handled.
            return {{"halvex://resize", to_json(window.state().inner_size)}};
        case K::Moved:
            return {{"halvex://move", to_json(window.state().outer_position)}};
        case K::CloseRequested:
            return {{"halvex://close-requested", nullptr}};
        case K::Destroyed:
            return {{"halvex://destroyed", nullptr}};
        case K::Focused:
            return {{"halvex://focus", nullptr}};
        case K::Blurred:
            return {{"halvex://blur", nullptr}};
        case K::ScaleFactorChanged: {
            auto s = window.state();
            return {{"halvex://scale-change", {{"scaleFactor", s.scale_factor}, {"size", to_json(s.inner_size)}}}};
        }
        case K::ThemeChanged:
            return {{"halvex://theme-changed", window.state().theme == platform::Theme::Dark ? "dark" : "light"}};
    }
    return std::nullopt;
}

}  // namespace

// The monitor holding the window's centre; for a window off every screen,
// the primary one.
const platform::Monitor* current_monitor(const std::vector<platform::Monitor>& monitors,
                                         const platform::WindowState& state) {
    // Integer halving: a window at x=100 that is 801 wide has its centre at x=500.
    platform::PhysicalPosition centre{state.outer_position.x + state.outer_size.width / 2,
                                      state.outer_position.y + state.outer_size.height / 2};
    if (const auto* m = containing(monitors, centre)) return m;
    // When no monitor holds the centre and none is marked primary, the result is null.
    for (const auto& m : monitors)
        if (m.primary) return &m;
    return nullptr;
}

Module window_module(std::shared_ptr<EventRegistry> events) {
    auto app = std::make_shared<platform::App*>(nullptr);
    Module m("window", std::string(window_module_script()));
    m.on_install([app](platform::App& installed) { *app = &installed; });
    // A window's events reach the pages that listen to it from the first
    // document its web view commits on; windows exist only by then.
    auto heard = std::make_shared<std::set<std::string, std::less<>>>();
    m.on_document([app, events, heard](std::string_view webview, std::uint64_t document) {
        // A zero document id, or a call before the application is installed, is ignored.
        if (!document || !*app) return;
        for (const auto& label : (*app)->window_labels()) {
            platform::Window* window = (*app)->window(label);
            // Only windows whose web view committed this document are wired. heard->insert fails
            // for a label already wired, so each window gets one listener even across reloads.
            if (!window || window->webview().label() != webview || !heard->insert(label).second) continue;
            // The listener keeps the window pointer and label; events go only to pages listening
            // on that label, with the payload serialized to JSON text.
            window->on_event([events, window, label](const platform::WindowEvent& event) {
                auto e = page_event(event, *window);
                if (e) events->emit_to({EventTarget::Kind::Window, label}, e->first, json::serialize(e->second));
            });
        }
    });

    // Every command acts on one window, on the main thread where calls arrive.
    auto on_window = [&m, app](std::string name, WindowQuery query) {
        // A failed lookup, for example "window not found", answers an error before the query runs.
        m.command(std::move(name), [app, query](const Call& call) {
            auto window = target_window(**app, call);
            if (!window) return call.respond.error(window.error().message);
            call.respond.ok(query(**app, **window));
        });
    };
    // Turns a reader of the window's state snapshot into a window command.
    auto state_query = [&on_window](std::string name, std::function<json::value(const platform::WindowState&)> read) {
        on_window(std::move(name), [read](platform::App&, platform::Window& w) { return read(w.state()); });
    };

    on_window("show", [](platform::App&, platform::Window& w) {
        w.show();
        return json::value(nullptr);
    });
    on_window("hide", [](platform::App&, platform::Window& w) {
        w.hide();
        return json::value(nullptr);
    });
    // Only a visible window that is not minimised comes to the front.
    on_window("set_focus", [](platform::App&, platform::Window& w) {
        w.set_focus();
        return json::value(nullptr);
    });
    on_window("internal_toggle_maximize", [](platform::App&, platform::Window& w) {
        w.toggle_maximize();
        return json::value(nullptr);
    });
    on_window("is_visible", [](platform::App&, platform::Window& w) { return json::value(w.is_visible()); });
    on_window("is_minimized", [](platform::App&, platform::Window& w) { return json::value(w.is_minimized()); });

    state_query("title", [](const auto& s) { return json::value(json::string(s.title)); });
    state_query("scale_factor", [](const auto& s) { return json::value(s.scale_factor); });
    state_query("theme",
                [](const auto& s) { return json::value(s.theme == platform::Theme::Dark ? "dark" : "light"); });
    state_query("inner_position", [](const auto& s) { return to_json(s.inner_position); });
    state_query("outer_position", [](const auto& s) { return to_json(s.outer_position); });
    state_query("inner_size", [](const auto& s) { return to_json(s.inner_size); });
    state_query("outer_size", [](const auto& s) { return to_json(s.outer_size); });
    state_query("is_focused", [](const auto& s) { return json::value(s.focused); });
    state_query("is_maximized", [](const auto& s) { return json::value(s.maximized); });
    state_query("is_fullscreen", [](const auto& s) { return json::value(s.fullscreen); });
    state_query("is_always_on_top", [](const auto& s) { return json::value(s.always_on_top); });
    state_query("is_decorated", [](const auto& s) { return json::value(s.decorated); });
    state_query("is_resizable", [](const auto& s) { return json::value(s.resizable); });
    state_query("is_maximizable", [](const auto& s) { return json::value(s.maximizable); });
    state_query("is_minimizable", [](const auto& s) { return json::value(s.minimizable); });
    state_query("is_closable", [](const auto& s) { return json::value(s.closable); });
    state_query("is_enabled", [](const auto& s) { return json::value(s.enabled); });

    // Names of a phone's activity or a tablet's scene: none on this desktop.
    on_window("activity_name", [](platform::App&, platform::Window&) { return json::value(nullptr); });
    on_window("scene_identifier", [](platform::App&, platform::Window&) { return json::value(nullptr); });

    // The monitor list is kept in a local copy, so the pointer that current_monitor returns stays
    // valid while it is serialized.
    on_window("current_monitor", [](platform::App& a, platform::Window& w) {
        auto monitors = a.monitors();
        return monitor_or_null(current_monitor(monitors, w.state()));
    });

    // Queries of the desktop rather than of one window.
    auto on_app = [&m, app](std::string name, std::function<json::value(platform::App&, const Call&)> query) {
        // Desktop queries take no window and always answer ok.
        m.command(std::move(name), [app, query](const Call& call) { call.respond.ok(query(**app, call)); });
    };
    on_app("get_all_windows", [](platform::App& a, const Call&) {
        json::array labels;
        for (auto& label : a.window_labels()) labels.emplace_back(json::string(label));
        return json::value(std::move(labels));
    });
    on_app("available_monitors", [](platform::App& a, const Call&) {
        json::array out;
        for (const auto& monitor : a.monitors()) out.push_back(to_json(monitor));
        return json::value(std::move(out));
    });
    on_app("primary_monitor", [](platform::App& a, const Call&) {
        // The first monitor marked primary wins; null when none is marked.
        auto monitors = a.monitors();
        for (const auto& monitor : monitors)
            if (monitor.primary) return to_json(monitor);
        return json::value(nullptr);
    });
    on_app("cursor_position", [](platform::App& a, const Call&) {
        auto p = a.cursor_position();
        // Null when the platform gives no cursor position.
        return p ? to_json(*p) : json::value(nullptr);
    });
    m.command("monitor_from_point", [app](const Call& call) {
        Arguments args(call);
        auto x = args.required<double>("x");
        if (!x) return call.respond.error(x.error().message);
        auto y = args.required<double>("y");
        if (!y) return call.respond.error(y.error().message);
        auto monitors = (*app)->monitors();
        // Coordinates are floored and clamped to plus or minus 1e9 before the int cast, so huge
        // values cannot overflow: 10.7 becomes 10, and -0.5 becomes -1.
        auto coordinate = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1e9, 1e9)); };
        // A point outside every monitor answers null.
        call.respond.ok(monitor_or_null(containing(monitors, {coordinate(*x), coordinate(*y)})));
    });
    return m;
}

}  // namespace bridge
