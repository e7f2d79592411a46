#pragma once
// A module installed into the shell: a table of named commands plus an
// optional page script. Each command gets its call (bridge/call.h): the
// arguments, the request headers and a responder that answers at most once,
// from any thread. This header stays light: the window shell includes it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {
class App;
}

namespace bridge {

struct Call;

using CommandHandler = std::function<void(const Call&)>;
// Runs once when the application installs the module, on the main thread,
// before any command: the place to keep the App for later work.
using InstallHook = std::function<void(platform::App&)>;
// Runs on the main thread when a web view commits a new document (numbered
// as in bridge/pages.h) or goes away (document 0): what a module keeps for
// the old document can go.
using DocumentHook = std::function<void(std::string_view webview, std::uint64_t document)>;

class Module {
public:
    explicit Module(std::string name, std::string page_script = {})
        : name_(std::move(name)), page_script_(std::move(page_script)) {}

    Module& command(std::string name, CommandHandler handler) {
        commands_.insert_or_assign(std::move(name), std::move(handler));
        return *this;
    }

    Module& on_install(InstallHook hook) {
        install_ = std::move(hook);
        return *this;
    }
    void installed(platform::App& app) const {
        if (install_) install_(app);
    }

    Module& on_document(DocumentHook hook) {
        document_ = std::move(hook);
        return *this;
    }
    void document_changed(std::string_view webview, std::uint64_t document) const {
        if (document_) document_(webview, document);
    }

    const std::string& name() const { return name_; }
    // Empty: the module has no page script.
    const std::string& page_script() const { return page_script_; }
    // nullptr: the module does not handle that command name.
    const CommandHandler* find(std::string_view command) const {
        auto it = commands_.find(command);
        return it == commands_.end() ? nullptr : &it->second;
    }

private:
    std::string name_;
    std::string page_script_;
    std::map<std::string, CommandHandler, std::less<>> commands_;
    InstallHook install_;
    DocumentHook document_;
};

}  // namespace bridge
