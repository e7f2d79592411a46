#pragma once
// Paths for the "path" module: the base directories of this desktop (XDG
// base and user directories) and POSIX path text operations. Pure: the
// environment is handed in, so it runs and is tested without a display.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace bridge::path {

// The page's BaseDirectory numbers.
enum class BaseDirectory {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};

struct Environment {
    std::map<std::string, std::string, std::less<>> variables;  // HOME, XDG_*, TMPDIR
    std::string user_dirs;   // text of $XDG_CONFIG_HOME/user-dirs.dirs, empty when there is none
    std::string executable;  // absolute path of the running program
    std::string identifier;  // the application's identifier, the folder of the App* directories

    // The process's own: its environment, its user-dirs file and executable.
    static Environment process(std::string identifier);
};

platform::Result<std::string> resolve_directory(int directory, const Environment& env);

// Text operations, as POSIX paths ("/" separated); the same results as the
// path module of common JavaScript runtimes.
std::string normalize(std::string_view path);
std::string join(const std::vector<std::string>& parts);
std::string resolve(const std::vector<std::string>& parts, std::string_view cwd);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view ext = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace bridge::path
