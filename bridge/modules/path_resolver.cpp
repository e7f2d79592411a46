/*
 * Computes this desktop's base directories from an Environment snapshot and provides the POSIX
 * path text operations those lookups use. Environment::process gathers HOME, TMPDIR and XDG_*
 * variables, the user-dirs.dirs text and the executable path once. base_directory derives each
 * directory from that snapshot alone, and each App* directory is its plain counterpart plus the
 * identifier. A lookup that cannot be answered yields no value, which resolve_directory turns into
 * an error.
 */
#include "bridge/modules/path_resolver.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace bridge::path {

using platform::fail;

namespace {

std::optional<std::string> variable(const Environment& env, std::string_view name) {
    auto it = env.variables.find(name);
    // An empty variable counts as unset, so HOME="" behaves like no HOME, and every lookup that
    // needs it gives no value.
    if (it == env.variables.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::optional<std::string> home(const Environment& env) { return variable(env, "HOME"); }

// An XDG variable counts only when it holds an absolute path; otherwise the
// default under the home directory applies.
std::optional<std::string> xdg(const Environment& env, std::string_view name, std::string_view fallback) {
    // A relative value such as XDG_CACHE_HOME=cache is ignored: with HOME=/home/u the result is
    // /home/u/.cache.
    if (auto v = variable(env, name); v && is_absolute(*v)) return normalize(*v);
    if (auto h = home(env)) return join({*h, std::string(fallback)});
    return std::nullopt;
}

// XDG_MUSIC_DIR="$HOME/Music" lines of user-dirs.dirs. "$HOME" alone means
// the user turned the folder off.
std::optional<std::string> user_dir(const Environment& env, std::string_view key) {
    std::istringstream lines(env.user_dirs);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        // Blank and comment lines are skipped; spaces or tabs before a key are allowed.
        if (start == std::string::npos || line[start] == '#') continue;
        std::string_view rest(line);
        rest.remove_prefix(start);
        // The "=" must follow the key directly, so neither XDG_MUSIC_DIR_X=... nor XDG_MUSIC_DIR
        // =... matches. The first matching line decides, even when it yields no value.
        if (!rest.starts_with(key) || rest.size() <= key.size() || rest[key.size()] != '=') continue;
        rest.remove_prefix(key.size() + 1);
        // Only double-quoted values are read; an unquoted or unterminated value ends the search
        // with no value instead of trying later lines.
        if (rest.size() < 2 || rest.front() != '"') return std::nullopt;
        std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string value(rest.substr(1, close - 1));
        // Only a leading "$HOME" is expanded. With HOME=/home/u, "$HOME/Music" becomes
        // /home/u/Music. "$HOME" and "$HOME/" mean the folder is off, and "$HOMEx" is rejected
        // because the rest must begin with a slash.
        if (value.starts_with("$HOME")) {
            auto h = home(env);
            if (!h) return std::nullopt;
            std::string tail = value.substr(5);
            if (tail.empty() || tail == "/") return std::nullopt;
            if (tail.front() != '/') return std::nullopt;
            return join({*h, tail});
        }
        // Other values must be absolute and are normalized, which keeps a trailing slash:
        // "/data//music/" becomes "/data/music/".
        if (!is_absolute(value)) return std::nullopt;
        return normalize(value);
    }
    return std::nullopt;
}

std::optional<std::string> in_app(std::optional<std::string> base, const Environment& env) {
    // Without an identifier the App* directories have no value, since joining an empty part would
    // otherwise give the shared base directory itself.
    if (!base || env.identifier.empty()) return std::nullopt;
    return join({*base, env.identifier});
}

std::optional<std::string> base_directory(BaseDirectory d, const Environment& env) {
    using B = BaseDirectory;
    switch (d) {
        case B::Audio:
            return user_dir(env, "XDG_MUSIC_DIR");
        case B::Cache:
            return xdg(env, "XDG_CACHE_HOME", ".cache");
        case B::Config:
            return xdg(env, "XDG_CONFIG_HOME", ".config");
        case B::Data:
        // Data and LocalData share one location here, so AppData and AppLocalData also resolve to
        // the same folder.
        case B::LocalData:
            return xdg(env, "XDG_DATA_HOME", ".local/share");
        case B::Document:
            return user_dir(env, "XDG_DOCUMENTS_DIR");
        case B::Download:
            return user_dir(env, "XDG_DOWNLOAD_DIR");
        case B::Picture:
            return user_dir(env, "XDG_PICTURES_DIR");
        case B::Public:
            return user_dir(env, "XDG_PUBLICSHARE_DIR");
        case B::Video:
            return user_dir(env, "XDG_VIDEOS_DIR");
        case B::Desktop:
            // The desktop folder is the one user folder with a fixed default.
            if (auto d = user_dir(env, "XDG_DESKTOP_DIR")) return d;
            if (auto h = home(env)) return join({*h, "Desktop"});
            return std::nullopt;
        case B::Template:
            return user_dir(env, "XDG_TEMPLATES_DIR");
        // The embedded assets live in the program; files beside it are its resources.
        case B::Resource:
            // The folder holding the executable: /opt/app/bin/app gives /opt/app/bin. There is no
            // value when /proc/self/exe could not be read.
            return env.executable.empty() ? std::nullopt : std::optional(dirname(env.executable));
        case B::Temp:
            if (auto t = variable(env, "TMPDIR"); t && is_absolute(*t)) return normalize(*t);
            // Temp always has a value: an unset, empty or relative TMPDIR falls back to /tmp.
            return std::string("/tmp");
        case B::AppConfig:
            return in_app(base_directory(B::Config, env), env);
        case B::AppData:
            return in_app(base_directory(B::Data, env), env);
        case B::AppLocalData:
            return in_app(base_directory(B::LocalData, env), env);
        case B::AppCache:
            return in_app(base_directory(B::Cache, env), env);
        case B::AppLog:
            // Logs sit under the application's local data; with HOME=/home/u and identifier id
            // this is /home/u/.local/share/id/logs.
            if (auto d = in_app(base_directory(B::LocalData, env), env)) return join({*d, "logs"});
            return std::nullopt;
        case B::Executable:
            if (auto v = variable(env, "XDG_BIN_HOME"); v && is_absolute(*v)) return normalize(*v);
            if (auto h = home(env)) return join({*h, ".local/bin"});
            return std::nullopt;
        case B::Font:
            if (auto d = base_directory(B::Data, env)) return join({*d, "fonts"});
            return std::nullopt;
        case B::Home:
            return home(env);
        case B::Runtime:
            // Runtime has no fallback under the home directory: without an absolute
            // XDG_RUNTIME_DIR it yields no value.
            if (auto v = variable(env, "XDG_RUNTIME_DIR"); v && is_absolute(*v)) return normalize(*v);
            return std::nullopt;
    }
    // Reached only by a value that matches none of the cases.
    return std::nullopt;
}

}  // namespace

Environment Environment::process(std::string identifier) {
    Environment env;
    // Only HOME, TMPDIR and XDG_* entries are copied. An entry without "=" is skipped, and for a
    // repeated name emplace keeps the first.
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        auto eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view name = entry.substr(0, eq);
        if (name == "HOME" || name == "TMPDIR" || name.starts_with("XDG_"))
            env.variables.emplace(std::string(name), std::string(entry.substr(eq + 1)));
    }
    // The file is looked up in the resolved config directory. When it cannot be read, user_dirs
    // stays empty, and every user folder except Desktop then has no value.
    if (auto config = xdg(env, "XDG_CONFIG_HOME", ".config")) {
        std::ifstream file(join({*config, "user-dirs.dirs"}));
        std::ostringstream text;
        text << file.rdbuf();
        env.user_dirs = text.str();
    }
    char exe[PATH_MAX];
    // readlink does not NUL-terminate its output, so the returned length bounds the copy; on
    // failure executable stays empty.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) env.executable.assign(exe, static_cast<std::size_t>(n));
    env.identifier = std::move(identifier);
    return env;
}

platform::Result<std::string> resolve_directory(int directory, const Environment& env) {
    // Only the enum's range, 1 (Audio) through 23 (Template), is accepted before the cast.
    if (directory < static_cast<int>(BaseDirectory::Audio) || directory > static_cast<int>(BaseDirectory::Template))
        return fail("unknown base directory " + std::to_string(directory));
    auto d = base_directory(static_cast<BaseDirectory>(directory), env);
    if (!d) return fail("unknown path");
    return *d;
}

bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize(std::string_view path) {
    if (path.empty()) return ".";
    bool absolute = is_absolute(path);
    bool trailing = path.back() == '/';
    std::vector<std::string_view> parts;
    // The loop runs until start passes the end so that the last segment is handled; "a//b/" splits
    // into "a", "", "b", "", and the empty parts are dropped.
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".") continue;
        // A ".." cancels the previous real segment: "a/../../b" gives "../b", and "/../b" gives
        // "/b".
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);  // above a relative start: kept
            continue;                   // above the root: the root
        }
        parts.push_back(part);
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '/';
        out += parts[i];
    }
    // When everything cancels, "a/.." gives "." and "/.." gives "/".
    if (out.empty()) return absolute ? "/" : ".";
    // A trailing slash survives normalization, so "a/b/" stays "a/b/".
    if (trailing && out != "/") out += '/';
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& p : parts) {
        // Empty parts are skipped, so join({"", "a"}) is "a", not "/a"; joining nothing normalizes
        // "" to ".".
        if (p.empty()) continue;
        if (!joined.empty()) joined += '/';
        joined += p;
    }
    return normalize(joined);
}

std::string resolve(const std::vector<std::string>& parts, std::string_view cwd) {
    std::string path;
    // Scanning from the right stops once the built path is absolute: resolve({"/a", "/b", "c"},
    // cwd) gives "/b/c".
    for (auto it = parts.rbegin(); it != parts.rend() && !is_absolute(path); ++it) {
        if (it->empty()) continue;
        path = path.empty() ? *it : *it + "/" + path;
    }
    // A path that is still relative is placed under cwd: resolve({"x"}, "/home/u") gives
    // "/home/u/x", and no parts give "/home/u".
    if (!is_absolute(path)) path = std::string(cwd) + "/" + path;
    std::string out = normalize(path);
    // Unlike normalize, resolve drops a trailing slash everywhere except on the root.
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

namespace {
// The path without trailing separators; the root stays "/".
std::string_view trim_trailing(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}
}  // namespace

std::string dirname(std::string_view path) {
    if (path.empty()) return ".";
    // Trailing slashes are ignored: "/a/b/" gives "/a", "/a" gives "/", "a" gives ".", and "a//b"
    // gives "a".
    path = trim_trailing(path);
    if (path == "/") return "/";
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    std::string_view dir = trim_trailing(path.substr(0, slash));
    return dir.empty() ? "/" : std::string(dir);
}

std::string basename(std::string_view path, std::string_view ext) {
    path = trim_trailing(path);
    // The root and the empty path both have an empty basename.
    if (path == "/") return "";
    std::size_t slash = path.rfind('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // The extension is stripped only when it is shorter than the name, so the result is never
    // empty because of ext.
    if (!ext.empty() && base.size() > ext.size() && base.ends_with(ext)) base.remove_suffix(ext.size());
    return std::string(base);
}

std::string extname(std::string_view path) {
    std::string base = basename(path);
    std::size_t dot = base.rfind('.');
    // A leading dot names a hidden file, not an extension.
    if (dot == std::string::npos || dot == 0 || base == "..") return "";
    return base.substr(dot);
}

}  // namespace bridge::path
