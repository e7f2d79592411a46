/*
 * Writes, removes and checks the per-user file that makes the desktop start the program at login.
 * LoginItem's enable, disable and is_enabled all locate the file through the virtual file_path,
 * and enable also calls make_directory and content; LaunchAgent supplies a plist and XdgAutostart
 * a desktop entry. Environment lookups are functions, so the path is worked out again on every
 * call. New content reaches the target only by writing a temporary file and renaming it over the
 * target.
 */
#include "autostart/login_item.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace autostart {

using platform::fail;
using platform::Outcome;
using platform::Result;

namespace {

constexpr const char* kNoHome = "Failed to find home directory";

platform::Error os_error(int err) {
    // For example, ENOENT gives "No such file or directory (os error 2)".
    return fail(std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
}

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> user_database_home() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit, so 16384 bytes is used instead.
    std::string buffer(size > 0 ? size : 16384, '\0');
    passwd entry{};
    passwd* found = nullptr;
    // A lookup error, a missing entry or a null home field all count as no home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

std::string xml_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Inside element content only & and < must be escaped, and every escaped value here sits
        // between tags.
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat st;
    // Any stat failure, including a denied permission, counts as absent.
    return ::stat(path.c_str(), &st) == 0;
}

// Writes to a new file beside the target and renames it over the target, so
// a failure never leaves a half-written entry for the desktop to run.
Outcome replace_file(const std::string& path, const std::string& content) {
    std::string directory = path.substr(0, path.rfind('/'));
    std::random_device random;
    std::string temporary;
    int fd = -1;
    // O_EXCL makes a name collision fail with EEXIST, which tries a new random name; any other
    // error ends the attempt at once.
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = directory + "/.login-item-" + std::to_string(random()) + ".tmp";
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return os_error(errno);
    }
    // All 16 names collided.
    if (fd < 0) return os_error(EEXIST);
    int err = 0;
    // Partial writes advance done and EINTR retries, so the loop ends only when every byte is
    // written or on a real error.
    for (std::size_t done = 0; done < content.size() && !err;) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) done += static_cast<std::size_t>(n);
    }
    // fsync precedes the rename so the renamed file holds the data; a close error is kept only
    // when nothing failed before it.
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temporary.c_str(), path.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temporary.c_str());
        return os_error(err);
    }
    return platform::Ok{};
}

}  // namespace

Result<std::string> current_executable() {
    char resolved[PATH_MAX];
    // realpath follows the /proc/self/exe link to the executable's canonical path; a failure
    // reports errno.
    if (!::realpath("/proc/self/exe", resolved)) return os_error(errno);
    return std::string(resolved);
}

Environment Environment::process() {
    return Environment{
        [] {
            auto home = env("HOME");
            // A HOME that is set but empty is used as it stands; only an unset HOME falls back to
            // the user database.
            return home ? home : user_database_home();
        },
        [] {
            // Relative values are invalid by the base directory rules.
            auto value = env("XDG_CONFIG_HOME");
            // For example, a value of "cfg" is dropped, and XdgAutostart then uses HOME/.config.
            return value && value->starts_with('/') ? value : std::nullopt;
        },
    };
}

Outcome LoginItem::enable() const {
    const std::string& program = description_.program_path;
    // An empty path fails this stat first, so it is reported as not existing rather than as not
    // absolute.
    if (!exists(program)) return fail("app path doesn't exist: " + program);
    if (program.empty() || program.front() != '/') return fail("app path is not absolute: " + program);
    auto path = file_path();
    if (!path) return path.error();
    std::string directory = path->substr(0, path->rfind('/'));
    if (!exists(directory))
        if (auto made = make_directory(directory); !made) return made;
    return replace_file(*path, content());
}

Outcome LoginItem::disable() const {
    auto path = file_path();
    if (!path) return path.error();
    // An absent file counts as success, so disabling twice gives no error.
    if (!exists(*path)) return platform::Ok{};
    // ENOENT is tolerated for a file removed between the check and the unlink.
    if (::unlink(path->c_str()) != 0 && errno != ENOENT) return os_error(errno);
    return platform::Ok{};
}

Result<bool> LoginItem::is_enabled() const {
    auto path = file_path();
    if (!path) return path.error();
    // Enabled means only that the file exists; its content is not read.
    return exists(*path);
}

Result<std::string> LaunchAgent::file_path() const {
    auto home = environment_.home();
    if (!home) return fail(kNoHome);
    // For example, home /Users/a and name App give /Users/a/Library/LaunchAgents/App.plist.
    return *home + "/Library/LaunchAgents/" + description_.name + ".plist";
}

Outcome LaunchAgent::make_directory(const std::string& directory) const {
    // One level only: a missing Library folder is an error, as launchd has it.
    if (::mkdir(directory.c_str(), 0777) != 0) return os_error(errno);
    return platform::Ok{};
}

std::string LaunchAgent::content() const { return launch_agent_plist(description_); }

Result<std::string> XdgAutostart::file_path() const {
    auto config = environment_.config_home();
    if (!config) {
        auto home = environment_.home();
        if (!home) return fail(kNoHome);
        config = *home + "/.config";
    }
    // For example, with no config home and home /home/a, identifier com.x.app gives
    // /home/a/.config/autostart/com.x.app.desktop.
    return *config + "/autostart/" + description_.identifier + ".desktop";
}

Outcome XdgAutostart::make_directory(const std::string& directory) const {
    // A new account may have no configuration folder yet.
    for (std::size_t slash = 1; slash != std::string::npos;) {
        // For "/home/a/.config/autostart" the levels are "/home", "/home/a", "/home/a/.config" and
        // then the whole path, after which find returns npos and the loop stops.
        slash = directory.find('/', slash + 1);
        std::string level = directory.substr(0, slash);
        // EEXIST is accepted for a level created since the exists check.
        if (!exists(level) && ::mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) return os_error(errno);
    }
    return platform::Ok{};
}

std::string XdgAutostart::content() const { return desktop_entry(description_); }

std::string launch_agent_plist(const Description& d) {
    // ProgramArguments lists the program first, then each argument, each as its own escaped string
    // element.
    std::string arguments = "<string>" + xml_escape(d.program_path) + "</string>";
    for (const auto& argument : d.arguments) arguments += "<string>" + xml_escape(argument) + "</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n"
           "  <dict>\n"
           "  <key>Label</key>\n"
           "  <string>" + xml_escape(d.name) + "</string>\n"
           "  <key>AssociatedBundleIdentifiers</key>\n"
           "  <array></array>\n"
           "  <key>ProgramArguments</key>\n"
           "  <array>" + arguments + "</array>\n"
           "  <key>RunAtLoad</key>\n"
           "  <true/>\n"
           "  </dict>\n"
           "</plist>";
}

std::string exec_argument(const std::string& argument) {
    // Quoting first, then the escapes of a string value: that is the order
    // in which a reader undoes them backwards.
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string quoted;
    // An empty argument or one with a reserved character is quoted; any other argument is used
    // unchanged.
    if (argument.empty() || argument.find_first_of(kReserved) != std::string::npos) {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
            quoted += c;
        }
        quoted += '"';
    } else {
        quoted = argument;
    }
    std::string out;
    // This pass also doubles the backslashes added by quoting: a"b becomes "a\"b" and then
    // "a\\"b".
    for (char c : quoted) {
        switch (c) {
            case '%': out += "%%"; break;  // not a field code
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string desktop_entry(const Description& d) {
    std::string exec = exec_argument(d.program_path);
    // Arguments are joined to the program by single spaces.
    for (const auto& argument : d.arguments) exec += " " + exec_argument(argument);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + d.name + "\n"
           "Exec=" + exec + "\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace autostart
