/*
 * Builds a test fixture around a bridge whose one web view starts on a committed local page, with
 * a module of test commands that are granted only to the main window. Evaluations and answers are
 * queued on the fake app rather than run at once, so tests call run_main_loop or evaluated to
 * flush them. Answers a test wants to send later are parked in pending. run_node writes a program
 * to a temporary file and runs it in node, so tests can execute the scripts the page would
 * receive.
 */
#pragma once
// A bridge wired to the in-memory window shell: one web view "main" in the
// window "main", a test module, and helpers to run the main loop and to
// evaluate produced scripts in node.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/call.h"
#include "bridge/identifiers.h"
#include "fakes.h"

namespace bridge_test {

inline constexpr const char* kLocalUrl = "halvex://localhost/index.html";
inline constexpr const char* kRemoteUrl = "https://workbench.example/app";

// Draws a key from a source that writes fill into every byte and returns 0, so the same fill gives
// the same key in every test; the result is used without a check.
inline bridge::InvokeKey fixed_key(std::uint8_t fill) {
    auto key = bridge::InvokeKey::draw([fill](std::span<std::uint8_t> out) {
        std::fill(out.begin(), out.end(), fill);
        return 0;
    });
    return std::move(key.value());
}

// The shell's set plus the test module's commands, granted like the rest.
inline const bridge::PermissionSet& test_permissions() {
    // Built once, on first use. Each test command gets the same single grant shape the shell gives
    // its own keys: local pages, window main. The name missing is granted even though test_module
    // registers no handler for it.
    static const bridge::PermissionSet set = [] {
        auto allowed = bridge::PermissionSet::shell().allowed();
        bridge::Grant main_only{true, {}, {"main"}, {}, std::nullopt};
        for (const char* c : {"echo", "bytes", "later", "channel", "throws", "missing"})
            allowed[std::string("plugin:test|") + c] = {main_only};
        return bridge::PermissionSet(std::move(allowed), {});
    }();
    return set;
}

class BridgeFixture : public ::testing::Test {
protected:
    // Order matters: the window must exist before its web view is taken. The local URL is
    // committed after attach, so every test starts from an admitted local document. Each line the
    // bridge reports lands in diagnostics.
    BridgeFixture() : key_(fixed_key(7)) {
        app.add("main");
        view = static_cast<fakes::WebView*>(&app.windows.front()->webview());
        bridge =
            std::make_unique<bridge::Bridge>(app, key_, std::vector<bridge::Module>{test_module()}, test_permissions(),
                                             [this](std::string_view line) { diagnostics.emplace_back(line); });
        bridge->attach(*view, "main");
        bridge->document_committed("main", kLocalUrl);
    }

    bridge::Module test_module() {
        bridge::Module m("test");
        m.command("echo", [](const bridge::Call& call) {
            if (auto* v = std::get_if<bridge::json::value>(&call.body)) return call.respond.ok(*v);
            call.respond.ok_bytes(std::get<bridge::RawBytes>(call.body).bytes);
        });
        m.command("bytes", [](const bridge::Call& call) { call.respond.ok_bytes(std::string("\x01\x02\xff", 3)); });
        // Keeps the responder without answering, so the test decides when, and from which thread,
        // the answer is sent.
        m.command("later", [this](const bridge::Call& call) { pending.push_back(call.respond); });
        m.command("channel", [this](const bridge::Call& call) {
            auto channel = bridge::Arguments(call).channel("onEvent");
            if (!channel) return call.respond.error(channel.error().message);
            channels.push_back(channel.value());
            call.respond.ok(nullptr);
        });
        m.command("throws", [](const bridge::Call&) { throw std::runtime_error("it broke"); });
        return m;
    }

    // Drains app.queued until it is empty, including any work queued by the functions it runs.
    void run_main_loop() {
        while (!app.queued.empty()) {
            auto fn = std::move(app.queued.front());
            app.queued.pop_front();
            fn();
        }
    }

    // Scripts the page received since the last call.
    std::vector<std::string> evaluated() {
        run_main_loop();
        // A moved-from vector is left in an unspecified state, so it is cleared to start the next
        // batch empty.
        auto out = std::move(view->scripts);
        view->scripts.clear();
        return out;
    }

    const std::string& key_text() const { return key_.text(); }

    fakes::App app;
    fakes::WebView* view = nullptr;
    std::unique_ptr<bridge::Bridge> bridge;
    std::vector<std::string> diagnostics;
    std::vector<bridge::Responder> pending;
    std::vector<bridge::Channel> channels;

private:
    bridge::InvokeKey key_;
};

// Runs a node program; its standard output, or nothing without node.
inline std::optional<std::string> run_node(const std::string& program) {
    // Returns nullopt when node is not on the PATH; the callers turn that into a skipped test.
    if (std::system("command -v node >/dev/null 2>&1") != 0) return std::nullopt;
    std::string dir = ::testing::TempDir();
    // One file per process: CTest runs test cases in parallel.
    std::string path = dir + "bridge_node_program_" + std::to_string(::getpid()) + ".js";
    std::ofstream(path, std::ios::binary) << program;
    std::string out;
    // Standard error is merged into the output, so a node exception shows up in the compared text.
    FILE* pipe = popen(("node " + path + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
    std::remove(path.c_str());
    return out;
}

}  // namespace bridge_test
