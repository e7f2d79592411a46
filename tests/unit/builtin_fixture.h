#pragma once
// The built-in modules behind a real bridge and dispatcher, on the in-memory
// window shell: window "main" with web view "main", a local page committed.
// Calls go straight to the dispatcher so a test sees the answer itself and,
// apart from it, every script the call made the page run.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/modules/builtin_modules.h"
#include "bridge_fixture.h"

namespace builtin_test {

namespace json = bridge::json;
using bridge_test::kLocalUrl;
using bridge_test::kRemoteUrl;

struct Reply {
    bool ok = false;
    std::string json;  // the answer's JSON text, or the error value's

    json::value value() const { return json::parse(json); }
    std::string error() const { return ok ? "(answered ok: " + json + ")" : json::value_to<std::string>(value()); }
};

class BuiltinFixture : public ::testing::Test {
protected:
    BuiltinFixture() : main_window(app.add("main")) {
        app.monitor_list = {{"left", {{0, 0}, {1920, 1080}}, {{0, 32}, {1920, 1048}}, 1, true},
                            {"right", {{1920, 0}, {2560, 1440}}, {{1920, 0}, {2560, 1440}}, 2, false}};
        install(bridge::builtin_modules(app));
    }

    void install(std::vector<bridge::Module> modules) {
        bridge = std::make_unique<bridge::Bridge>(app, key, std::move(modules), bridge::PermissionSet::shell(),
                                                  [](std::string_view) {});
        for (auto& w : app.windows) bridge->attach(w->webview(), w->label());
        for (auto& w : app.windows) bridge->document_committed(w->label(), kLocalUrl);
    }

    Reply call(const std::string& command, json::value payload = json::object{}, const std::string& webview = "main",
               const std::string& url = kLocalUrl) {
        bridge::CallHead head;
        head.command = "plugin:" + command;
        head.invoke_key = key.text();
        head.origin = bridge::Origin::classify(url);
        head.page = bridge->pages()->current(webview);
        head.window = bridge->pages()->find(webview)->window;
        std::optional<bridge::Answer> answer;
        bridge->dispatcher().dispatch(head, bridge::Body(std::move(payload)),
                                      bridge::Responder([&](bridge::Answer a) { answer = std::move(a); }));
        run_main_loop();
        if (!answer) return {false, "\"(no answer)\""};
        return {answer->kind != bridge::Answer::Kind::Error, answer->data};
    }

    void run_main_loop() {
        while (!app.queued.empty()) {
            auto fn = std::move(app.queued.front());
            app.queued.pop_front();
            fn();
        }
    }

    // Scripts the web view with that label ran since the last look.
    std::vector<std::string> page_scripts(const std::string& webview = "main") {
        run_main_loop();
        auto& scripts = static_cast<fakes::WebView&>(app.window(webview)->webview()).scripts;
        return std::exchange(scripts, {});
    }

    fakes::App app;
    fakes::Window& main_window;
    bridge::InvokeKey key = bridge_test::fixed_key(9);
    std::unique_ptr<bridge::Bridge> bridge;
};

}  // namespace builtin_test
