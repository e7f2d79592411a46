/*
 * Implements the registry of installed modules and the dispatcher that judges and routes every
 * page call. ModuleRegistry keeps modules in installation order behind a shared mutex: installs
 * take it exclusively, while lookups and walks share it and run their callback while holding it.
 * Dispatcher::admit checks the invoke key and then the permission set. route splits the command
 * into a module and a command name and runs the handler, turning its exceptions into error
 * answers; dispatch chains admit and route.
 */
#include "bridge/dispatcher.h"

#include <unistd.h>

#include <exception>
#include <mutex>

#include "bridge/identifiers.h"

namespace bridge {

void ModuleRegistry::install(Module module) {
    std::unique_lock lock(mutex_);
    modules_.push_back(std::move(module));
}

bool ModuleRegistry::with(std::string_view name, const std::function<void(const Module&)>& fn) const {
    std::shared_lock lock(mutex_);
    // The first match wins, so a later module with an existing name is never reached. fn must not
    // call install, since the shared lock is held while it runs.
    for (const auto& m : modules_)
        if (m.name() == name) {
            fn(m);
            return true;
        }
    return false;
}

void ModuleRegistry::each(const std::function<void(const Module&)>& fn) const {
    std::shared_lock lock(mutex_);
    for (const auto& m : modules_) fn(m);
}

void write_to_stderr(std::string_view line) {
    std::string text(line);
    text += '\n';
    // One write, so lines from several threads do not interleave.
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
}

std::string not_allowed_message(std::string_view command) {
    return "Command " + std::string(command) + " not allowed by ACL";
}

Dispatcher::Dispatcher(InvokeKey key, const PermissionSet& permissions, std::shared_ptr<ModuleRegistry> modules,
                       std::shared_ptr<Pages> pages, std::shared_ptr<ChannelQueue> channels, Diagnostics diagnostics)
    : key_(std::move(key)),
      permissions_(permissions),
      modules_(std::move(modules)),
      pages_(std::move(pages)),
      channels_(std::move(channels)),
      diagnostics_(std::move(diagnostics)) {}

Admission Dispatcher::admit(const CallHead& head) const {
    if (!key_.matches(head.invoke_key)) {
        // Whoever guessed wrong learns nothing: no answer, and the line names
        // neither key.
        if (diagnostics_) diagnostics_("halvex: refused a page call with a wrong invoke key");
        return {Admission::Kind::Drop, {}, {}};
    }
    // Permission is judged on the command, window label, web view and origin class, and only after
    // the key has matched.
    auto decision = permissions_.decide(head.command, head.window, head.page.webview, head.origin);
    if (!decision.admitted) return {Admission::Kind::Refuse, not_allowed_message(head.command), {}};
    return {Admission::Kind::Admit, {}, std::move(decision.grants)};
}

void Dispatcher::route(const CallHead& head, const Admission& admission, const Body& body, Responder respond) const {
    std::string_view command = head.command;
    if (!command.starts_with(names::kPluginPrefix)) {
        // The shell defines no application commands.
        return respond.error("Command " + head.command + " not found");
    }
    // Example, once the prefix is removed: "fs|read" gives module "fs" and name "read"; with no
    // "|", the whole rest is the module and the name is empty.
    command.remove_prefix(names::kPluginPrefix.size());
    auto bar = command.find('|');
    std::string_view module = command.substr(0, bar);
    std::string_view name = bar == std::string_view::npos ? std::string_view() : command.substr(bar + 1);

    // Call refers to head and body, so it is valid only while this call runs; the handler gets its
    // own copy of respond.
    Call call{name, body, head.headers, respond, head.page, head.window, admission.grants, pages_, channels_};
    bool found = modules_->with(module, [&](const Module& m) {
        const CommandHandler* handler = m.find(name);
        if (!handler) return respond.error("Command " + std::string(name) + " not found");
        // An exception escaping a handler becomes an error answer instead of unwinding into the
        // transport.
        try {
            (*handler)(call);
        } catch (const std::exception& e) {
            respond.error(e.what());
        } catch (...) {
            respond.error("command " + std::string(name) + " failed");
        }
    });
    // An unknown module is answered here; an unknown command inside a known module was answered in
    // the callback.
    if (!found) respond.error("plugin " + std::string(module) + " not found");
}

void Dispatcher::dispatch(const CallHead& head, const Body& body, Responder respond) const {
    // Used where the body is already at hand; the scheme transport calls admit and route
    // separately, so a refused call's body is never read.
    auto admission = admit(head);
    switch (admission.kind) {
        case Admission::Kind::Drop:
            return;
        case Admission::Kind::Refuse:
            return respond.error(admission.refusal);
        case Admission::Kind::Admit:
            return route(head, admission, body, std::move(respond));
    }
}

}  // namespace bridge
