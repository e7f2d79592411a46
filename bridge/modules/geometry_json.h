#pragma once
// Window geometry as the page's classes read it: {x, y}, {width, height},
// and monitors with their work area and scale factor.
#include "bridge/json.h"
#include "platform/window.h"

namespace bridge {

inline json::value to_json(const platform::PhysicalPosition& p) { return {{"x", p.x}, {"y", p.y}}; }
inline json::value to_json(const platform::PhysicalSize& s) { return {{"width", s.width}, {"height", s.height}}; }
inline json::value to_json(const platform::Monitor& m) {
    return {{"name", m.name.empty() ? json::value(nullptr) : json::value(json::string(m.name))},
            {"position", to_json(m.bounds.position)},
            {"size", to_json(m.bounds.size)},
            {"workArea", {{"position", to_json(m.work_area.position)}, {"size", to_json(m.work_area.size)}}},
            {"scaleFactor", m.scale_factor}};
}

}  // namespace bridge
