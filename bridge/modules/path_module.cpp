/*
 * Builds the "path" module. Each handler reads its arguments from the call and hands them to a
 * bridge::path operation or to the base-directory lookup. It answers with a JSON string or
 * boolean, or with the argument or lookup error message. The environment given at construction is
 * kept as one shared const copy for resolve_directory, while resolve reads the process's current
 * directory on every call.
 */
#include <unistd.h>

#include <climits>

#include "bridge/call.h"
#include "bridge/modules/builtin_modules.h"
#include "bridge/modules/page_scripts.h"

namespace bridge {

namespace {

std::string current_directory() {
    char buf[PATH_MAX];
    // When getcwd fails, for example on a path longer than PATH_MAX, the root becomes the base, so
    // resolve still returns an absolute path.
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

platform::Result<std::vector<std::string>> string_list(const Arguments& args, std::string_view key) {
    auto list = args.required<json::array>(key);
    if (!list) return list.error();
    std::vector<std::string> out;
    for (const auto& v : *list) {
        // One non-string element fails the whole list, so ["a", 1] answers an error naming the key
        // instead of a partial list.
        if (!v.is_string()) return platform::fail(args.invalid(key, "expected an array of strings"));
        out.emplace_back(v.get_string());
    }
    return out;
}

// A command over one "path" text.
CommandHandler on_path(std::string (*operation)(std::string_view)) {
    return [operation](const Call& call) {
        auto path = Arguments(call).required<std::string>("path");
        if (!path) return call.respond.error(path.error().message);
        call.respond.ok(json::string(operation(*path)));
    };
}

}  // namespace

Module path_module(path::Environment env) {
    Module m("path", std::string(path_constants_script()));
    auto shared = std::make_shared<const path::Environment>(std::move(env));
    m.command("resolve_directory", [shared](const Call& call) {
        Arguments args(call);
        auto directory = args.required<std::int64_t>("directory");
        if (!directory) return call.respond.error(directory.error().message);
        auto sub = args.optional<std::string>("path");
        if (!sub) return call.respond.error(sub.error().message);
        // Clamping before the cast keeps the 64-bit number within int range; values outside the
        // enum, such as -1 or 1000, are then rejected by resolve_directory with "unknown base
        // directory".
        auto base = path::resolve_directory(static_cast<int>(std::clamp<std::int64_t>(*directory, -1, 1000)), *shared);
        if (!base) return call.respond.error(base.error().message);
        // Without "path" the base directory itself is answered; with it, the join also normalizes,
        // so "../x" under "/home/u/.config" gives "/home/u/x".
        call.respond.ok(json::string(sub->has_value() ? path::join({*base, **sub}) : *base));
    });
    m.command("resolve", [](const Call& call) {
        auto paths = string_list(Arguments(call), "paths");
        if (!paths) return call.respond.error(paths.error().message);
        call.respond.ok(json::string(path::resolve(*paths, current_directory())));
    });
    m.command("join", [](const Call& call) {
        auto paths = string_list(Arguments(call), "paths");
        if (!paths) return call.respond.error(paths.error().message);
        call.respond.ok(json::string(path::join(*paths)));
    });
    m.command("normalize", on_path([](std::string_view p) { return path::normalize(p); }));
    m.command("dirname", on_path([](std::string_view p) { return path::dirname(p); }));
    m.command("extname", on_path([](std::string_view p) { return path::extname(p); }));
    m.command("basename", [](const Call& call) {
        Arguments args(call);
        auto p = args.required<std::string>("path");
        if (!p) return call.respond.error(p.error().message);
        auto ext = args.optional<std::string>("ext");
        if (!ext) return call.respond.error(ext.error().message);
        // A missing "ext" strips nothing; basename("a.txt", ".txt") is "a", while basename(".txt",
        // ".txt") stays ".txt" because the extension must be shorter than the name.
        call.respond.ok(json::string(path::basename(*p, ext->value_or(""))));
    });
    m.command("is_absolute", [](const Call& call) {
        auto p = Arguments(call).required<std::string>("path");
        if (!p) return call.respond.error(p.error().message);
        call.respond.ok(path::is_absolute(*p));
    });
    return m;
}

}  // namespace bridge
