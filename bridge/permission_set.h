#pragma once
// Which page may call which command. Built once from data (the module
// catalogues and the shell's grants, bridge/permissions/*.json) and never
// changed afterwards, so decisions read it without a lock.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/origin.h"
#include "platform/result.h"

namespace bridge {

struct Grant {
    bool local = true;                  // execution context: local pages, or remote pages
    std::string url_pattern;            // remote only: glob over the page URL
    std::vector<std::string> windows;   // globs over whole window labels
    std::vector<std::string> webviews;  // globs over whole web-view labels
    std::optional<std::uint64_t> scope;

    bool operator==(const Grant&) const = default;
    bool context_matches(const Origin& origin) const;
    bool label_matches(std::string_view window, std::string_view webview) const;
};

// A module's catalogue: its commands and named permissions. Kept for tools
// and review; decisions read only the two command tables.
struct Permission {
    std::string identifier;
    std::vector<std::string> allow, deny;
};
struct Catalogue {
    std::string name;  // "core:window", "notification", ...
    std::vector<std::string> commands;
    std::vector<std::string> default_set;
    std::vector<Permission> permissions;  // "allow-x" and "deny-x" for every command x
    const Permission* find(std::string_view identifier) const;
};

using CommandTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct Decision {
    bool admitted = false;
    std::vector<const Grant*> grants;  // the matching Grants of an admitted call
};

class PermissionSet {
public:
    // The shell's own set, from the embedded data.
    static const PermissionSet& shell();
    // Resolves grants (JSON of bridge/permissions/grants.json) against
    // catalogues (JSON of bridge/permissions/catalogues.json).
    static platform::Result<PermissionSet> resolve(std::string_view catalogues_json, std::string_view grants_json);

    PermissionSet(CommandTable allowed, CommandTable denied, std::vector<Catalogue> catalogues = {});

    // command: the full command string as sent.
    Decision decide(std::string_view command, std::string_view window, std::string_view webview,
                    const Origin& origin) const;

    const CommandTable& allowed() const { return allowed_; }
    const CommandTable& denied() const { return denied_; }
    const std::vector<Catalogue>& catalogues() const { return catalogues_; }

private:
    CommandTable allowed_, denied_;
    std::vector<Catalogue> catalogues_;
};

// "plugin:" + module + "|" + command for a catalogue name such as "core:window".
std::string command_key(std::string_view catalogue, std::string_view command);

// Whole-string glob: "*" any run, "?" one character, "[...]" a class.
bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace bridge
