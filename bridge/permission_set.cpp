/*
 * Builds the read-only command tables from catalogue and grant JSON and decides whether a call is
 * admitted. resolve reads each catalogue, derives an "allow-x" and a "deny-x" permission for each
 * command x, expands the granted permission identifiers, including nested "default" sets, through
 * Resolver into command keys, and attaches every grant to each key in the allowed or denied table.
 * decide consults the denied table first, where a matching execution context alone refuses the
 * call, then gathers the allowed grants whose context and labels both match. shell resolves the
 * embedded data once, on first use.
 */
#include "bridge/permission_set.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "bridge/identifiers.h"
#include "bridge/json.h"
#include "bridge/permission_data.h"

namespace bridge {

bool glob_matches(std::string_view pattern, std::string_view text) {
    // A pattern without glob characters is compared as plain text, avoiding the copies fnmatch
    // needs.
    if (pattern.find_first_of("*?[\\") == std::string_view::npos) return pattern == text;
    // fnmatch reads NUL-terminated strings, so an embedded NUL would cut the text short; such
    // input never matches.
    if (pattern.find('\0') != std::string_view::npos || text.find('\0') != std::string_view::npos) return false;
    // With flags 0, "*" and "?" also match "/" and a leading ".", and a backslash escapes the next
    // character.
    return fnmatch(std::string(pattern).c_str(), std::string(text).c_str(), 0) == 0;
}

bool Grant::context_matches(const Origin& origin) const {
    // A local grant ignores the URL; a remote grant never covers a local page, even if its pattern
    // would match that page's URL.
    if (local) return origin.local;
    return !origin.local && glob_matches(url_pattern, origin.url);
}

bool Grant::label_matches(std::string_view window, std::string_view webview) const {
    auto any = [](const std::vector<std::string>& patterns, std::string_view label) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const std::string& p) { return glob_matches(p, label); });
    };
    // Either label list may match; a grant with both lists empty matches no call.
    return any(webviews, webview) || any(windows, window);
}

const Permission* Catalogue::find(std::string_view identifier) const {
    for (const auto& p : permissions)
        if (p.identifier == identifier) return &p;
    return nullptr;
}

std::string command_key(std::string_view catalogue, std::string_view command) {
    // Only a leading "core:" is dropped: "core:window" with "close" gives the prefix then
    // "window|close", while "notification" stays whole.
    if (catalogue.starts_with("core:")) catalogue.remove_prefix(5);
    std::string key(names::kPluginPrefix);
    key += catalogue;
    key += '|';
    key += command;
    return key;
}

PermissionSet::PermissionSet(CommandTable allowed, CommandTable denied, std::vector<Catalogue> catalogues)
    : allowed_(std::move(allowed)), denied_(std::move(denied)), catalogues_(std::move(catalogues)) {}

Decision PermissionSet::decide(std::string_view command, std::string_view window, std::string_view webview,
                               const Origin& origin) const {
    // The channel fetch command is admitted for any page, window and web view.
    if (command == names::kChannelFetch) return {true, {}};
    // There is no catalogue for application commands: a local page's go
    // straight to the application's handler.
    if (!command.starts_with(names::kPluginPrefix) && origin.local) return {true, {}};

    // A denial checks only the execution context, not labels, so one matching deny grant outweighs
    // every allow grant.
    if (auto denied = denied_.find(command); denied != denied_.end())
        for (const auto& grant : denied->second)
            if (grant.context_matches(origin)) return {};

    auto allowed = allowed_.find(command);
    // A command missing from the allowed table is refused with the default Decision: not admitted,
    // no grants.
    if (allowed == allowed_.end()) return {};
    Decision decision;
    for (const auto& grant : allowed->second)
        if (grant.context_matches(origin) && grant.label_matches(window, webview)) decision.grants.push_back(&grant);
    decision.admitted = !decision.grants.empty();
    return decision;
}

namespace {

using platform::fail;

platform::Result<std::vector<std::string>> string_list(const json::object& object, std::string_view key,
                                                       std::string_view where) {
    std::vector<std::string> out;
    auto* member = object.if_contains(key);
    // An absent key yields an empty list; a present key that is not a list, or holds a non-text
    // item, fails naming where.
    if (!member) return out;
    if (!member->is_array()) return fail(std::string(where) + ": \"" + std::string(key) + "\" must be a list");
    for (const auto& item : member->get_array()) {
        if (!item.is_string()) return fail(std::string(where) + ": \"" + std::string(key) + "\" must hold texts");
        out.emplace_back(item.get_string());
    }
    return out;
}

std::string permission_suffix(std::string_view command) {
    std::string s(command);
    // "set_title" becomes "set-title", giving the permissions "allow-set-title" and
    // "deny-set-title".
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

class Resolver {
public:
    explicit Resolver(const std::vector<Catalogue>& catalogues) : catalogues_(catalogues) {}

    // identifier: "catalogue:permission", or a bare permission of `within`.
    platform::Outcome add(std::string_view identifier, const Catalogue* within, int depth) {
        // depth rises by one per "default" expansion, so a default set that names itself, directly
        // or through another catalogue, fails after nine levels instead of recursing forever.
        if (depth > 8) return fail("permission sets nest too deeply at " + std::string(identifier));
        const Catalogue* catalogue = within;
        std::string_view name = identifier;
        // The last colon splits, so "core:window:allow-close" gives catalogue "core:window" and
        // name "allow-close"; without a colon the name is looked up in within, which is null at
        // top level.
        if (auto colon = identifier.rfind(':'); colon != std::string_view::npos) {
            catalogue = find(identifier.substr(0, colon));
            name = identifier.substr(colon + 1);
        }
        if (!catalogue) return fail("unknown permission " + std::string(identifier));
        // Entries of a default set resolve with this catalogue as within, so they may be bare
        // permission names.
        if (name == "default") {
            for (const auto& entry : catalogue->default_set)
                if (auto r = add(entry, catalogue, depth + 1); !r) return r;
            return platform::Ok{};
        }
        const Permission* permission = catalogue->find(name);
        if (!permission) return fail("unknown permission " + catalogue->name + ":" + std::string(name));
        // Keys may repeat here; add_grants does not add a grant a key already holds.
        for (const auto& c : permission->allow) allowed.push_back(command_key(catalogue->name, c));
        for (const auto& c : permission->deny) denied.push_back(command_key(catalogue->name, c));
        return platform::Ok{};
    }

    std::vector<std::string> allowed, denied;

private:
    const Catalogue* find(std::string_view name) const {
        for (const auto& c : catalogues_)
            if (c.name == name) return &c;
        return nullptr;
    }
    const std::vector<Catalogue>& catalogues_;
};

void add_grants(CommandTable& table, const std::vector<std::string>& keys, const std::vector<Grant>& grants) {
    for (const auto& key : keys) {
        auto& list = table[key];
        for (const auto& grant : grants)
            if (std::find(list.begin(), list.end(), grant) == list.end()) list.push_back(grant);
    }
}

}  // namespace

platform::Result<PermissionSet> PermissionSet::resolve(std::string_view catalogues_json, std::string_view grants_json) {
    auto catalogues_value = parse_json(catalogues_json);
    if (!catalogues_value) return fail("permission catalogues: " + catalogues_value.error().message);
    if (!catalogues_value->is_object()) return fail("permission catalogues: not an object");

    std::vector<Catalogue> catalogues;
    for (const auto& [name, body] : catalogues_value->get_object()) {
        std::string where = "catalogue " + std::string(name);
        if (!body.is_object()) return fail(where + ": not an object");
        Catalogue c{std::string(name), {}, {}, {}};
        auto commands = string_list(body.get_object(), "commands", where);
        if (!commands) return commands.error();
        auto defaults = string_list(body.get_object(), "default", where);
        if (!defaults) return defaults.error();
        c.commands = std::move(commands.value());
        c.default_set = std::move(defaults.value());
        for (const auto& command : c.commands) {
            // Each command yields exactly two permissions, one allowing and one denying only that
            // command.
            c.permissions.push_back({"allow-" + permission_suffix(command), {command}, {}});
            c.permissions.push_back({"deny-" + permission_suffix(command), {}, {command}});
        }
        catalogues.push_back(std::move(c));
    }

    auto grants_value = parse_json(grants_json);
    if (!grants_value) return fail("permission grants: " + grants_value.error().message);
    if (!grants_value->is_object()) return fail("permission grants: not an object");
    const auto& g = grants_value->get_object();
    auto permissions = string_list(g, "permissions", "grants");
    auto windows = string_list(g, "windows", "grants");
    auto webviews = string_list(g, "webviews", "grants");
    auto remote = string_list(g, "remote", "grants");
    // All four lists are read first; the first failure in the order permissions, windows,
    // webviews, remote is reported.
    for (auto* r : {&permissions, &windows, &webviews, &remote})
        if (!*r) return r->error();

    std::vector<Grant> grants;
    auto* local = g.if_contains("local");
    // "local" counts only when it is literally true; any other value, of any type, is ignored
    // without error.
    if (local && local->is_bool() && local->get_bool())
        grants.push_back({true, {}, windows.value(), webviews.value(), std::nullopt});
    for (const auto& pattern : remote.value())
        grants.push_back({false, pattern, windows.value(), webviews.value(), std::nullopt});

    Resolver resolver(catalogues);
    for (const auto& id : permissions.value())
        if (auto r = resolver.add(id, nullptr, 0); !r) return r.error();

    CommandTable allowed, denied;
    // Every grant is attached to every resolved key; with neither a local nor a remote grant the
    // keys map to empty lists and decide admits nothing.
    add_grants(allowed, resolver.allowed, grants);
    add_grants(denied, resolver.denied, grants);
    // The catalogues are moved only now because resolver still holds a reference to this vector
    // until its last add.
    return PermissionSet(std::move(allowed), std::move(denied), std::move(catalogues));
}

const PermissionSet& PermissionSet::shell() {
    // The data is part of the executable and checked by the unit tests; a
    // failure here is a build fault, not a run-time condition.
    static const PermissionSet set = [] {
        auto resolved = resolve(embedded::kPermissionCatalogues, embedded::kPermissionGrants);
        if (!resolved) {
            std::fprintf(stderr, "built-in permission set: %s\n", resolved.error().message.c_str());
            // No fallback set exists, so the process stops instead of running without permissions.
            std::abort();
        }
        return std::move(resolved.value());
    }();
    return set;
}

}  // namespace bridge
