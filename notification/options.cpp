/*
 * Validates the JSON arguments of the notification commands and turns "notify" options into an
 * Options value. Each reader walks its input in a fixed order and stops at the first problem,
 * returning an error that names the path of the bad value. Small per-type checks such as boolean,
 * text, small_count, schedule and absolute_url are combined through member, which lets absent keys
 * pass, and all, which reports the first failure. read_options checks the 23 known keys of kKeys,
 * fills the echo in that order with defaults for absent keys, and then reads the few fields a
 * delivery uses.
 */
#include "notification/options.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace notification {

using platform::fail;
using platform::Result;

namespace {

// Decides how check tests a key of kKeys and which value default_of puts in the echo when that key
// is absent.
enum class Kind {
    Id,             // integer within the signed 32-bit range
    OptionalText,   // string or null
    Schedule,       // one of the three schedule shapes, or null
    Flag,           // boolean
    TextList,       // array of strings
    Attachments,    // array of {"id": string, "url": absolute URL}
    Extra,          // object
    OptionalCount,  // non-negative integer or null
};

// One entry of the key list: the JSON name and the Kind that selects both its check and its
// default.
struct Key {
    const char* name;
    Kind kind;
};

// The order of the echo.
constexpr std::array<Key, 23> kKeys = {{
    {"id", Kind::Id},
    {"channelId", Kind::OptionalText},
    {"title", Kind::OptionalText},
    {"body", Kind::OptionalText},
    {"schedule", Kind::Schedule},
    {"largeBody", Kind::OptionalText},
    {"summary", Kind::OptionalText},
    {"actionTypeId", Kind::OptionalText},
    {"group", Kind::OptionalText},
    {"groupSummary", Kind::Flag},
    {"sound", Kind::OptionalText},
    {"inboxLines", Kind::TextList},
    {"icon", Kind::OptionalText},
    {"largeIcon", Kind::OptionalText},
    {"iconColor", Kind::OptionalText},
    {"attachments", Kind::Attachments},
    {"extra", Kind::Extra},
    {"ongoing", Kind::Flag},
    {"autoCancel", Kind::Flag},
    {"silent", Kind::Flag},
    {"when", Kind::OptionalCount},
    {"usesChronometer", Kind::Flag},
    {"chronometerCountDown", Kind::Flag},
}};

// Prefix of every error message: the path in quotes plus a colon, so where("when") gives
// "\"when\": ".
std::string where(std::string_view path) { return "\"" + std::string(path) + "\": "; }

// Builds the "expected X, found Y" message, where Y is the kind of v as bridge::describe_kind
// names it.
platform::Error wrong(std::string_view path, std::string_view expected, const json::value& v) {
    return fail(where(path) + "expected " + std::string(expected) + ", found " +
                std::string(bridge::describe_kind(v)));
}

// Either integer representation counts; a value held as a double is not an integer here, whatever
// its value.
bool is_integer(const json::value& v) { return v.is_int64() || v.is_uint64(); }

// An optional member of an object: absent passes; present must be `check`.
template <class Check>
platform::Outcome member(const json::object& o, const char* key, std::string_view path, Check check) {
    // The child path is joined with a dot, so key "date" under "schedule.at" is reported as
    // "schedule.at.date".
    const json::value* v = o.if_contains(key);
    if (!v) return platform::Ok{};
    return check(*v, std::string(path) + "." + key);
}

platform::Outcome boolean(const json::value& v, const std::string& path) {
    if (!v.is_bool()) return wrong(path, "a boolean", v);
    return platform::Ok{};
}

platform::Outcome text(const json::value& v, const std::string& path) {
    if (!v.is_string()) return wrong(path, "a string", v);
    return platform::Ok{};
}

// Accepts 0 to 4294967295: a negative int64 fails, and so does any value above the unsigned 32-bit
// maximum after widening to uint64, so 4294967296 fails.
platform::Outcome small_count(const json::value& v, const std::string& path) {
    if (!is_integer(v) || (v.is_int64() && v.get_int64() < 0) ||
        (v.is_int64() ? static_cast<std::uint64_t>(v.get_int64()) : v.get_uint64()) >
            std::numeric_limits<std::uint32_t>::max())
        return wrong(path, "an unsigned 32-bit integer", v);
    return platform::Ok{};
}

// The checks are the arguments, so every outcome is computed before all runs; it returns the first
// failure in argument order, or Ok.
template <class... Checks>
platform::Outcome all(Checks... outcomes) {
    for (auto* o : {&outcomes...})
        if (!*o) return *o;
    return platform::Ok{};
}

// Null means no schedule. Otherwise the object's single member name selects the shape: "at" needs
// a string "date", "interval" needs an "interval" object of unit counts, and "every" needs an
// "interval" unit name plus a "count". "allowWhileIdle" is an optional boolean in each shape.
platform::Outcome schedule(const json::value& v, std::string_view path) {
    if (v.is_null()) return platform::Ok{};
    if (!v.is_object()) return wrong(path, "a schedule object", v);
    const auto& o = v.as_object();
    // A second member is refused even when both names are known, as in {"at": {...}, "every":
    // {...}}.
    if (o.size() != 1) return fail(where(path) + "expected exactly one of \"at\", \"interval\", \"every\"");
    const auto& [tag, inner] = *o.begin();
    std::string p = std::string(path) + "." + std::string(tag);
    if (!inner.is_object()) return wrong(p, "an object", inner);
    const auto& d = inner.as_object();
    if (tag == "at") {
        if (!d.contains("date")) return fail(where(p) + "missing \"date\"");
        return all(member(d, "date", p, text), member(d, "repeating", p, boolean),
                   member(d, "allowWhileIdle", p, boolean));
    }
    if (tag == "interval") {
        const json::value* i = d.if_contains("interval");
        if (!i) return fail(where(p) + "missing \"interval\"");
        if (!i->is_object()) return wrong(p + ".interval", "an object", *i);
        std::string ip = p + ".interval";
        const auto& io = i->as_object();
        // Each unit is optional and may be null; a present non-null unit must be an unsigned
        // 32-bit count, and the first bad unit in this order is reported.
        for (const char* unit : {"year", "month", "day", "weekday", "hour", "minute", "second"})
            if (auto ok = member(io, unit, ip, [](const json::value& x, const std::string& q) {
                    return x.is_null() ? platform::Outcome(platform::Ok{}) : small_count(x, q);
                });
                !ok)
                return ok;
        return member(d, "allowWhileIdle", p, boolean);
    }
    if (tag == "every") {
        static constexpr std::array<std::string_view, 8> kUnits = {"year", "month", "twoWeeks", "week",
                                                                   "day",  "hour",  "minute",   "second"};
        const json::value* unit = d.if_contains("interval");
        if (!unit) return fail(where(p) + "missing \"interval\"");
        // The unit must be a string exactly equal to an entry of kUnits, so "Day" fails.
        if (!unit->is_string() || std::find(kUnits.begin(), kUnits.end(), unit->get_string()) == kUnits.end())
            return fail(where(p + ".interval") + "expected one of year, month, twoWeeks, week, day, hour, minute, second");
        if (!d.contains("count")) return fail(where(p) + "missing \"count\"");
        return all(member(d, "count", p, small_count), member(d, "allowWhileIdle", p, boolean));
    }
    return fail(where(path) + "unknown schedule \"" + std::string(tag) + "\", expected \"at\", \"interval\" or \"every\"");
}

// g_uri_is_valid accepts only absolute URIs, so a relative reference such as "img/a.png" fails.
platform::Outcome absolute_url(const json::value& v, const std::string& path) {
    if (!v.is_string()) return wrong(path, "a string", v);
    std::string url(v.get_string());
    if (!g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) return fail(where(path) + "expected an absolute URL");
    return platform::Ok{};
}

// Checks one known key; `value` is present.
platform::Outcome check(const Key& key, const json::value& v) {
    // Top-level paths are the bare key name, so messages read like "\"title\": expected a string
    // or null, found ...".
    switch (key.kind) {
        case Kind::Id:
            // Only an int64 from INT32_MIN to INT32_MAX passes. Any other integer, such as
            // 2147483648 or a uint64 beyond the int64 range, gets the range message, and a
            // non-integer gets the type message.
            if (v.is_int64() && v.get_int64() >= std::numeric_limits<std::int32_t>::min() &&
                v.get_int64() <= std::numeric_limits<std::int32_t>::max())
                return platform::Ok{};
            if (is_integer(v)) return fail(where(key.name) + "outside the signed 32-bit range");
            return wrong(key.name, "an integer", v);
        case Kind::OptionalText:
            if (v.is_null() || v.is_string()) return platform::Ok{};
            return wrong(key.name, "a string or null", v);
        case Kind::Schedule:
            return schedule(v, key.name);
        case Kind::Flag:
            return boolean(v, key.name);
        case Kind::TextList:
            if (!v.is_array()) return wrong(key.name, "an array of strings", v);
            // Elements are named by index, as in "inboxLines[2]", and the first non-string element
            // is reported.
            for (std::size_t i = 0; i < v.get_array().size(); ++i)
                if (auto ok = text(v.get_array()[i], std::string(key.name) + "[" + std::to_string(i) + "]"); !ok)
                    return ok;
            return platform::Ok{};
        case Kind::Attachments:
            if (!v.is_array()) return wrong(key.name, "an array of attachments", v);
            for (std::size_t i = 0; i < v.get_array().size(); ++i) {
                std::string p = std::string(key.name) + "[" + std::to_string(i) + "]";
                const auto& a = v.get_array()[i];
                if (!a.is_object()) return wrong(p, "an object", a);
                // Both fields must be present before their types are checked, so a missing "url"
                // is reported even when "id" has the wrong type.
                for (const char* field : {"id", "url"})
                    if (!a.get_object().contains(field)) return fail(where(p) + "missing \"" + field + "\"");
                if (auto ok = all(member(a.get_object(), "id", p, text), member(a.get_object(), "url", p, absolute_url));
                    !ok)
                    return ok;
            }
            return platform::Ok{};
        case Kind::Extra:
            if (!v.is_object()) return wrong(key.name, "an object", v);
            return platform::Ok{};
        case Kind::OptionalCount:
            // Negativity is tested before the integer test, so -1 gets "must not be negative",
            // while 1.5 or "5" gets the type message.
            if (v.is_null()) return platform::Ok{};
            if (v.is_int64() && v.get_int64() < 0) return fail(where(key.name) + "must not be negative");
            if (!is_integer(v)) return wrong(key.name, "a non-negative integer", v);
            return platform::Ok{};
    }
    return platform::Ok{};
}

// Echo value for an absent key: false for flags, an empty array for both list kinds, an empty
// object for "extra", and null for the rest. Id does not use this value, because read_options
// fills it itself.
json::value default_of(Kind kind) {
    switch (kind) {
        case Kind::Flag: return false;
        case Kind::TextList:
        case Kind::Attachments: return json::array();
        case Kind::Extra: return json::object();
        default: return nullptr;
    }
}

// Absent, null and non-string values all read as nullopt; after read_options has checked the text
// keys, only the absent and null cases can occur.
std::optional<std::string> optional_text(const json::object& o, const char* key) {
    const json::value* v = o.if_contains(key);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(v->get_string());
}

}  // namespace

// Keys are visited in kKeys order, so errors are found in that order and the echo is built in it.
// Keys outside kKeys are neither checked nor echoed.
Result<Options> read_options(const json::value& value, const std::function<std::int32_t()>& random_id) {
    if (!value.is_object()) return wrong("options", "an object", value);
    const auto& given = value.get_object();
    Options options;
    for (const auto& key : kKeys) {
        const json::value* v = given.if_contains(key.name);
        // Each present value is checked before anything is stored, so a failing key ends the call
        // without an Options.
        if (v)
            if (auto ok = check(key, *v); !ok) return ok.error();
        if (key.kind == Kind::Id) {
            // random_id is called only when "id" is absent. The check above keeps the int64 inside
            // the 32-bit range, so the cast preserves it: {"id": 7} gives id 7 and echo "id" 7.
            options.id = v ? static_cast<std::int32_t>(v->get_int64()) : random_id();
            options.echo[key.name] = options.id;
        } else {
            // Present values are copied as given, so "when": null stays null, and an absent
            // "silent" becomes false.
            options.echo[key.name] = v ? *v : default_of(key.kind);
        }
    }
    // title stays nullopt for absent or null, while body turns both of those cases into the empty
    // string.
    options.title = optional_text(given, "title");
    options.body = optional_text(given, "body").value_or("");
    options.sound = optional_text(given, "sound");
    options.action_type_id = optional_text(given, "actionTypeId");
    return options;
}

// Each type needs a string "id", and several optional members are checked for type. "actions",
// when present, must be an array of objects, each with a string "id" and "title". The first
// problem ends the read with a path such as "types[1].actions[0]".
Result<std::vector<ActionType>> read_action_types(const json::value& value) {
    if (!value.is_array()) return wrong("types", "an array of action types", value);
    std::vector<ActionType> types;
    const auto& list = value.get_array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string p = "types[" + std::to_string(i) + "]";
        const auto& t = list[i];
        if (!t.is_object()) return wrong(p, "an object", t);
        const auto& o = t.get_object();
        if (!o.contains("id")) return fail(where(p) + "missing \"id\"");
        if (auto ok = all(member(o, "id", p, text),
                          member(o, "hiddenPreviewsBodyPlaceholder", p,
                                 [](const json::value& x, const std::string& q) {
                                     return x.is_null() ? platform::Outcome(platform::Ok{}) : text(x, q);
                                 }),
                          member(o, "customDismissAction", p, boolean), member(o, "allowInCarPlay", p, boolean),
                          member(o, "hiddenPreviewsShowTitle", p, boolean),
                          member(o, "hiddenPreviewsShowSubtitle", p, boolean));
            !ok)
            return ok.error();
        // stored keeps the whole received object, including members that are not checked here.
        ActionType type{std::string(o.at("id").get_string()), {}, o};
        if (const json::value* actions = o.if_contains("actions")) {
            if (!actions->is_array()) return wrong(p + ".actions", "an array of actions", *actions);
            for (std::size_t j = 0; j < actions->get_array().size(); ++j) {
                std::string q = p + ".actions[" + std::to_string(j) + "]";
                const auto& a = actions->get_array()[j];
                if (!a.is_object()) return wrong(q, "an object", a);
                const auto& ao = a.get_object();
                for (const char* field : {"id", "title"})
                    if (!ao.contains(field)) return fail(where(q) + "missing \"" + field + "\"");
                auto optional_text_or_null = [](const json::value& x, const std::string& r) {
                    return x.is_null() ? platform::Outcome(platform::Ok{}) : text(x, r);
                };
                if (auto ok = all(member(ao, "id", q, text), member(ao, "title", q, text),
                                  member(ao, "requiresAuthentication", q, boolean),
                                  member(ao, "foreground", q, boolean), member(ao, "destructive", q, boolean),
                                  member(ao, "input", q, boolean),
                                  member(ao, "inputButtonTitle", q, optional_text_or_null),
                                  member(ao, "inputPlaceholder", q, optional_text_or_null));
                    !ok)
                    return ok.error();
                // Only the id and title of each action are kept as an Action; its other members
                // are checked but remain only in stored.
                type.actions.push_back({std::string(ao.at("id").get_string()), std::string(ao.at("title").get_string())});
            }
        }
        types.push_back(std::move(type));
    }
    return types;
}

// Each entry is an object with "id" or a one-element array, and the id only has to be an integer.
// [{"id": 3}, [4]] passes, while [[1, 2]] and [{"id": "3"}] fail.
platform::Outcome check_notification_ids(const json::value* notifications) {
    if (!notifications || notifications->is_null()) return platform::Ok{};
    if (!notifications->is_array()) return wrong("notifications", "an array", *notifications);
    const auto& list = notifications->get_array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string p = "notifications[" + std::to_string(i) + "]";
        const auto& n = list[i];
        const json::value* id = nullptr;
        if (n.is_object())
            id = n.get_object().if_contains("id");
        else if (n.is_array() && n.get_array().size() == 1)
            id = &n.get_array()[0];
        if (!id) return fail(where(p) + "expected {\"id\": integer} or [integer]");
        if (!is_integer(*id)) return wrong(p + ".id", "an integer", *id);
    }
    return platform::Ok{};
}

}  // namespace notification
