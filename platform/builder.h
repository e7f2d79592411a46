#pragma once
// Collects what the shell hands to the window shell before the application
// is built: modules in order, the setup routine, the window-event routines,
// and the per-run invoke key drawn when the builder is created.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "bridge/invoke_key.h"
#include "bridge/module.h"
#include "platform/app.h"
#include "platform/result.h"

namespace platform {

using SetupRoutine = std::function<Outcome(App&)>;
using WindowEventRoutine = std::function<void(App&, Window&, const WindowEvent&)>;
// Runs in the running instance when the program is started again in the same
// session; the new process then ends.
using SecondLaunchRoutine = std::function<void(App&)>;

class Builder {
public:
    static Result<Builder> create(const bridge::RandomSource& random = bridge::os_random) {
        auto key = bridge::InvokeKey::draw(random);
        if (!key) return key.error();
        return Builder(std::move(key.value()));
    }

    Builder& plugin(bridge::Module module) {
        modules_.push_back(std::move(module));
        return *this;
    }
    Builder& setup(SetupRoutine routine) {
        setup_ = std::move(routine);
        return *this;
    }
    Builder& on_window_event(WindowEventRoutine routine) {
        window_event_routines_.push_back(std::move(routine));
        return *this;
    }

    Builder& on_second_launch(SecondLaunchRoutine routine) {
        second_launch_ = std::move(routine);
        return *this;
    }

    const bridge::InvokeKey& invoke_key() const { return key_; }
    const std::vector<bridge::Module>& modules() const { return modules_; }
    const SetupRoutine& setup_routine() const { return setup_; }
    const std::vector<WindowEventRoutine>& window_event_routines() const { return window_event_routines_; }
    const SecondLaunchRoutine& second_launch_routine() const { return second_launch_; }

private:
    explicit Builder(bridge::InvokeKey key) : key_(std::move(key)) {}
    bridge::InvokeKey key_;
    std::vector<bridge::Module> modules_;
    SetupRoutine setup_;
    std::vector<WindowEventRoutine> window_event_routines_;
    SecondLaunchRoutine second_launch_;
};

// Implemented by the backend (platform/gtk). build() fails when the desktop
// cannot be reached; run() never returns.
class Application {
public:
    virtual ~Application() = default;
    [[noreturn]] virtual void run() = 0;
};
Result<std::unique_ptr<Application>> build(Builder builder, Context context);

}  // namespace platform
