#pragma once
// One shell per user session: the first process owns a well-known name on
// the session bus (the bundle identifier); a later one finds it taken, asks
// the first to come forward and ends.
#include <gio/gio.h>

#include <functional>
#include <string>

namespace platform::gtk {

class SingleInstance {
public:
    // Registers under identifier. Without a session bus, or with an
    // identifier that is not a valid bus name, every process runs on its own.
    explicit SingleInstance(const std::string& identifier);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True in a process started while another one runs.
    bool another_runs() const;
    // Tells the running process that it was launched again; returns when
    // the message has left.
    void notify_running();
    // In the running process: called for every later launch.
    void on_launch(std::function<void()> fn) { on_launch_ = std::move(fn); }
    GDBusConnection* bus() const;

private:
    GApplication* app_ = nullptr;
    std::function<void()> on_launch_;
};

}  // namespace platform::gtk
