/*
 * Stands in for the platform window shell in memory. The App owns Windows, each Window owns one
 * WebView with the same label, and every visible effect is recorded in public fields instead of
 * shown on screen. Tests build the scene with App::add, call the shell's routines, then inspect
 * calls, scripts, exit_codes, trays and queued. run_on_main only queues, so work posted to the
 * main thread runs only when a test drains queued itself, while spawn runs its work at once on the
 * caller's thread.
 */
#pragma once
// In-memory doubles of the window shell, enough to drive the shell's
// routines without a display.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/builder.h"

namespace fakes {

class WebView final : public platform::WebView {
public:
    explicit WebView(std::string label) : label_(std::move(label)) {}
    std::string label() const override { return label_; }
    std::string url() const override { return "https://workbench.example/app"; }
    // Each evaluated script is kept, in order, for tests to read.
    void evaluate(std::string script) override { scripts.push_back(std::move(script)); }
    std::vector<std::string> scripts;

private:
    std::string label_;
};

class Window final : public platform::Window {
public:
    // The web view takes the same label as its window.
    explicit Window(std::string label) : label_(label), webview_(label) {}
    std::string label() const override { return label_; }
    void show() override {
        calls.push_back("show");
        visible = true;
    }
    void hide() override {
        calls.push_back("hide");
        visible = false;
    }
    void minimize() override {
        calls.push_back("minimize");
        minimized = true;
    }
    // Focus only counts on a window that is visible and not minimized; otherwise the attempt is
    // logged as ignored. For example, hide followed by set_focus leaves calls ending with
    // focus-ignored.
    void set_focus() override { calls.push_back(visible && !minimized ? "focus" : "focus-ignored"); }
    bool is_visible() const override { return visible; }
    bool is_minimized() const override { return minimized; }
    void on_event(platform::WindowEventListener listener) override { listeners.push_back(std::move(listener)); }
    platform::WebView& webview() override { return webview_; }
    platform::WindowState state() const override { return window_state; }
    void toggle_maximize() override {
        calls.push_back("toggle-maximize");
        window_state.maximized = !window_state.maximized;
    }
    platform::PhysicalRect webview_bounds() const override { return webview_rect; }
    void toggle_devtools() override { calls.push_back("toggle-devtools"); }

    // What the platform does on a close request: every listener, then the
    // application's routines; the answer is whether the window may close.
    bool request_close(platform::App& app, const std::vector<platform::WindowEventRoutine>& routines) {
        // Listeners and routines share one event object, so a prevention by any of them shows in
        // the result.
        platform::WindowEvent event(platform::WindowEventKind::CloseRequested);
        for (auto& l : listeners) l(event);
        for (auto& r : routines) r(app, *this, event);
        return !event.close_prevented();
    }

    bool visible = true, minimized = false;
    platform::WindowState window_state;
    platform::PhysicalRect webview_rect;
    std::vector<std::string> calls;
    std::vector<platform::WindowEventListener> listeners;

private:
    std::string label_;
    WebView webview_;
};

class App final : public platform::App {
public:
    const platform::Context& context() const override { return context_; }
    // Posted work waits in queued until the test runs it.
    void run_on_main(std::function<void()> fn) override { queued.push_back(std::move(fn)); }
    // Spawned work finishes before spawn returns.
    void spawn(std::function<void()> fn) override { fn(); }
    void request_exit(int code) override { exit_codes.push_back(code); }
    // Linear search by label: the first match wins, and an unknown label gives nullptr.
    platform::Window* window(std::string_view label) override {
        for (auto& w : windows)
            if (w->label() == label) return w.get();
        return nullptr;
    }
    std::vector<std::string> window_labels() const override {
        std::vector<std::string> labels;
        for (const auto& w : windows) labels.push_back(w->label());
        return labels;
    }
    std::vector<platform::Monitor> monitors() const override { return monitor_list; }
    std::optional<platform::PhysicalPosition> cursor_position() const override { return cursor; }
    platform::Outcome add_tray_icon(platform::TrayIcon icon) override {
        // A non-empty tray_failure makes every add fail with that text and records no icon.
        if (!tray_failure.empty()) return platform::fail(tray_failure);
        trays.push_back(std::move(icon));
        return platform::Ok{};
    }
    bool tray_shown() const override { return tray_is_shown; }
    // Returns the new window so tests can set its state directly.
    Window& add(std::string label) { return *windows.emplace_back(std::make_unique<Window>(std::move(label))); }

    std::vector<std::unique_ptr<Window>> windows;
    std::deque<std::function<void()>> queued;
    std::vector<int> exit_codes;
    std::vector<platform::TrayIcon> trays;
    bool tray_is_shown = true;
    std::string tray_failure;  // non-empty: add_tray_icon fails with it
    std::vector<platform::Monitor> monitor_list;
    std::optional<platform::PhysicalPosition> cursor;
    platform::Context context_;
};

}  // namespace fakes
