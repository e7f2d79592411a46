/*
 * Builds the shell's application and hands control to its event loop, ending the process through
 * platform::fatal on any failure along the way. start makes a builder from the hooks' random
 * source and adds the two modules and the routines. It then builds the context on a thread with
 * its own stack, through the hooks' runner. Finally it combines builder and context into the app
 * and runs it.
 */
#include "src/startup.h"

#include <pthread.h>

#include <cstring>
#include <optional>
#include <string>

#include "autostart/autostart_module.h"
#include "notification/notification_module.h"
#include "platform/builder.h"
#include "platform/fatal.h"
#include "src/routines.h"

namespace seat {

// Waits for the thread before returning, so job can live on this stack frame; the thread only
// reads it while this call is still waiting.
int run_on_thread(std::size_t stack_size, const char* name, std::function<void()> fn) {
    pthread_attr_t attr;
    if (int err = pthread_attr_init(&attr)) return err;
    int err = pthread_attr_setstacksize(&attr, stack_size);
    pthread_t thread;
    struct Job {
        std::function<void()> fn;
        const char* name;
    } job{std::move(fn), name};
    if (!err)
        err = pthread_create(
            &thread, &attr,
            [](void* p) -> void* {
                auto* job = static_cast<Job*>(p);
                pthread_setname_np(pthread_self(), job->name);
                job->fn();
                return nullptr;
            },
            &job);
    // The attributes are destroyed on every path; a stack-size error skips thread creation and is
    // returned unchanged.
    pthread_attr_destroy(&attr);
    if (err) return err;
    pthread_join(thread, nullptr);
    return 0;
}

void start(const StartupHooks& hooks) {
    auto builder = platform::Builder::create(hooks.random);
    if (!builder) platform::fatal(builder.error().message);

    builder->plugin(notification::module())
        .plugin(autostart::module())
        .setup(setup)
        .on_window_event(window_event_routine)
        // Launching the shell again brings the running one's window back.
        .on_second_launch(show_main_window);

    std::optional<platform::Result<platform::Context>> context;
    if (int err = hooks.run_thread(kContextThreadStack, kContextThreadName,
                                   [&] { context.emplace(shell::build_context(hooks.literals)); }))
        platform::fatal("unable to create thread with 8MiB stack: " + std::string(std::strerror(err)) +
                        " (os error " + std::to_string(err) + ")");
    // An empty context means the runner reported success without ever running fn.
    if (!context || !*context)
        platform::fatal("failed to construct the application context: " +
                        (context ? context->error().message : std::string("the thread ended without one")));

    auto app = platform::build(std::move(builder.value()), std::move(context->value()));
    if (!app) platform::fatal("failed to run the application: " + app.error().message);
    app.value()->run();
    std::abort();  // run() does not return
}

}  // namespace seat
