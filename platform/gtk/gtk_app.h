#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/builder.h"
#include "platform/gtk/gtk_window.h"

namespace platform::gtk {

class GtkApp final : public Application, public App {
public:
    GtkApp(Builder builder, Context context);
    ~GtkApp() override;

    // App
    const Context& context() const override { return context_; }
    void run_on_main(std::function<void()> fn) override;
    void spawn(std::function<void()> fn) override;
    void request_exit(int code) override;
    Window* window(std::string_view label) override;

    // Application
    [[noreturn]] void run() override;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
    void window_event(Window& window, const WindowEvent& event);
    void window_destroyed(Window& window);

private:
    void ready();

    Builder builder_;
    Context context_;
    std::thread::id main_thread_;
    std::vector<std::unique_ptr<GtkShellWindow>> windows_;
    GThreadPool* pool_ = nullptr;
    std::atomic<int> exit_code_{0};
};

}  // namespace platform::gtk
