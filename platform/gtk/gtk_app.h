/*
 * Declares GtkApp, the GTK backend that is both the runnable Application and the App interface
 * handed to routines. It owns the context, windows, tray icons, page bridge and thread pool. It
 * records the thread it was built on for on_main_thread and keeps the one menu bar all windows
 * share. Windows report events and their destruction back through window_event and
 * window_destroyed.
 */
#pragma once
#include <gtk/gtk.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/builder.h"
#include "platform/gtk/gtk_tray.h"
#include "platform/gtk/gtk_window.h"
#include "platform/gtk/single_instance.h"
#include "platform/menu.h"

namespace platform::gtk {

class PageBridge;

class GtkApp final : public Application, public App {
public:
    GtkApp(Builder builder, Context context, std::unique_ptr<SingleInstance> instance);
    ~GtkApp() override;

    // App
    const Context& context() const override { return context_; }
    void run_on_main(std::function<void()> fn) override;
    void spawn(std::function<void()> fn) override;
    void request_exit(int code) override;
    Window* window(std::string_view label) override;
    std::vector<std::string> window_labels() const override;
    std::vector<Monitor> monitors() const override;
    std::optional<PhysicalPosition> cursor_position() const override;
    Outcome add_tray_icon(TrayIcon icon) override;
    bool tray_shown() const override;

    // Application
    [[noreturn]] void run() override;

    // The page bridge every web view is built with.
    PageBridge& page_bridge() { return *page_bridge_; }

    // The comparison is against the thread id captured in the constructor, which is the thread
    // that later runs gtk_main.
    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
    void window_event(Window& window, const WindowEvent& event);
    // Requests exit 0 once no window in windows_ is left undestroyed.
    void window_destroyed(Window& window);

    // The menu bar every window carries.
    const Menu& menu_bar() const { return menu_bar_; }
    // A menu-bar item chosen in `window`: its command, then the menu-event routines.
    void menu_item_activated(GtkShellWindow& window, const MenuItem& item);

private:
    void ready();
    void menu_event(std::string_view id);
    void perform(StandardAction action, GtkShellWindow& window);
    void show_about(GtkShellWindow& window);

    Builder builder_;
    Context context_;
    std::thread::id main_thread_;
    Menu menu_bar_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<PageBridge> page_bridge_;  // outlives the windows
    // Declared after page_bridge_, so the windows are destroyed first; the destructor and run also
    // clear them explicitly.
    std::vector<std::unique_ptr<GtkShellWindow>> windows_;
    std::vector<std::unique_ptr<GtkTray>> trays_;
    // Filled from each tray icon's on_menu_event, and every menu event is passed to all of them.
    std::vector<MenuEventRoutine> menu_routines_;
    // Sized to the processor count, with a minimum of 2, and used by spawn.
    GThreadPool* pool_ = nullptr;
    // Atomic so that request_exit can store the code from another thread; run reads it after
    // gtk_main returns.
    std::atomic<int> exit_code_{0};
};

}  // namespace platform::gtk
