#pragma once
// The per-user login item: a file that the desktop reads at the next login.
// Two mechanisms share one interface: the launchd agent (macOS) and the XDG
// autostart entry (Linux desktops). Both are plain files, so both are built
// and tested everywhere.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace autostart {

// Fixed when the module is installed.
struct Description {
    std::string name;          // the product name
    std::string identifier;    // bundle identifier, names the XDG entry
    std::string program_path;  // canonical path of the running executable
    std::vector<std::string> arguments;
};

// The running executable, resolved by realpath.
platform::Result<std::string> current_executable();

// Where the user's files live. The default reads HOME (and, for the XDG
// entry, XDG_CONFIG_HOME) and falls back to the user database.
struct Environment {
    std::function<std::optional<std::string>()> home;
    std::function<std::optional<std::string>()> config_home;  // XDG_CONFIG_HOME when set
    static Environment process();
};

class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual platform::Outcome enable() const;
    virtual platform::Outcome disable() const;
    virtual platform::Result<bool> is_enabled() const;
    // The file that holds the login item, or "Failed to find home directory".
    virtual platform::Result<std::string> file_path() const = 0;
    // The file's directory, created when missing.
    virtual platform::Outcome make_directory(const std::string& directory) const = 0;
    virtual std::string content() const = 0;

protected:
    LoginItem(Description description, Environment environment)
        : description_(std::move(description)), environment_(std::move(environment)) {}
    Description description_;
    Environment environment_;
};

// $HOME/Library/LaunchAgents/<name>.plist
class LaunchAgent final : public LoginItem {
public:
    LaunchAgent(Description d, Environment e) : LoginItem(std::move(d), std::move(e)) {}
    platform::Result<std::string> file_path() const override;
    platform::Outcome make_directory(const std::string& directory) const override;
    std::string content() const override;
};

// $XDG_CONFIG_HOME/autostart/<identifier>.desktop
class XdgAutostart final : public LoginItem {
public:
    XdgAutostart(Description d, Environment e) : LoginItem(std::move(d), std::move(e)) {}
    platform::Result<std::string> file_path() const override;
    platform::Outcome make_directory(const std::string& directory) const override;
    std::string content() const override;
};

// The file texts, exposed for tests.
std::string launch_agent_plist(const Description& description);
std::string desktop_entry(const Description& description);
// One argument of a desktop entry's Exec key, quoted and escaped.
std::string exec_argument(const std::string& argument);

}  // namespace autostart
