/*
 * Builds the "autostart" bridge module around one login item made by a caller-supplied factory.
 * The install callback runs the factory and stores the item and the application in shared cells
 * that each command handler also captures. The handlers dereference that application pointer, so
 * they rely on installation having run first. Each command copies the item's pointer at call time,
 * runs the file operation through the application's spawn, and answers through the call's
 * responder.
 */
#include "autostart/autostart_module.h"

#include <memory>

#include "bridge/call.h"
#include "platform/app.h"
#include "platform/fatal.h"

namespace autostart {

bridge::Module module(LoginItemFactory make_item) {
    // Set once at installation, read by the commands afterwards.
    auto item = std::make_shared<std::shared_ptr<const LoginItem>>();
    // Holds the installed application, null until on_install stores it.
    auto app = std::make_shared<platform::App*>(nullptr);
    bridge::Module m("autostart");
    m.on_install([item, app, make_item](platform::App& installed) {
        auto made = make_item(installed);
        // A factory failure is passed to platform::fatal with the error's message prefixed,
        // instead of leaving the module without an item.
        if (!made) platform::fatal("failed to run the application: autostart: " + made.error().message);
        *item = std::move(made.value());
        *app = &installed;
    });
    // File operations run on the task pool, never where the call arrives.
    auto task = [item, app](auto operation) {
        // The task captures its own copy of the item pointer and of the responder, so it holds
        // both without referring back to the call.
        return [item, app, operation](const bridge::Call& call) {
            (*app)->spawn([item = *item, operation, respond = call.respond] { operation(*item, respond); });
        };
    };
    m.command("enable", task([](const LoginItem& login, const bridge::Responder& respond) {
        auto done = login.enable();
        done ? respond.ok(nullptr) : respond.error(done.error().message);
    }));
    m.command("disable", task([](const LoginItem& login, const bridge::Responder& respond) {
        auto done = login.disable();
        done ? respond.ok(nullptr) : respond.error(done.error().message);
    }));
    m.command("is_enabled", task([](const LoginItem& login, const bridge::Responder& respond) {
        auto enabled = login.is_enabled();
        // Answers with the boolean itself, or with the error's message.
        enabled ? respond.ok(enabled.value()) : respond.error(enabled.error().message);
    }));
    return m;
}

bridge::Module module() {
    return module([](const platform::App& app) -> platform::Result<std::unique_ptr<LoginItem>> {
        auto program = current_executable();
        if (!program) return program.error();
        const auto& context = app.context();
        // No arguments are recorded, so the entry starts only the resolved executable.
        Description description{context.package.name, context.config.identifier, program.value(), {}};
#ifdef __APPLE__
        // Apple builds get the launchd agent and others the XDG entry, both reading the process
        // environment.
        return std::unique_ptr<LoginItem>(std::make_unique<LaunchAgent>(std::move(description), Environment::process()));
#else
        return std::unique_ptr<LoginItem>(std::make_unique<XdgAutostart>(std::move(description), Environment::process()));
#endif
    });
}

}  // namespace autostart
