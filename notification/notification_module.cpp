/*
 * Provides the "notification" bridge module. Its commands read and check arguments on the calling
 * thread, then do the work and answer inside tasks sent through the state's spawn function, which
 * on_install points at the app. NotificationState holds the notifier, the registered action types
 * by id and the listeners. notify either delivers fire-and-forget or, when a page listens for
 * "actionPerformed", delivers on a waiting thread and turns the notifier's answer into that event.
 */
#include "notification/notification_module.h"

#include <pthread.h>

#include <algorithm>
#include <random>
#include <thread>

#include "notification/desktop_notifier.h"
#include "notification/page_scripts.h"
#include "shell/configuration.h"

namespace notification {

namespace {

constexpr std::string_view kActionPerformed = "actionPerformed";

std::int32_t random_id() {
    // Each thread seeds its own generator once. The unsigned 32-bit draw is cast to int32, so ids
    // can be negative.
    static thread_local std::mt19937 generator{std::random_device{}()};
    return static_cast<std::int32_t>(generator());
}

}  // namespace

NotificationState::NotificationState(std::shared_ptr<Notifier> notifier, std::string product_name)
    : notifier_(std::move(notifier)), product_name_(std::move(product_name)) {}

void NotificationState::register_action_types(std::vector<ActionType> types) {
    std::lock_guard lock(types_mutex_);
    // A type registered again under the same id replaces the earlier one.
    for (auto& type : types) types_.insert_or_assign(type.id, std::move(type));
}

std::vector<Action> NotificationState::actions_of(const std::string& id) const {
    std::lock_guard lock(types_mutex_);
    auto it = types_.find(id);
    // Returns a copy so the caller holds no lock; an unknown id gives no buttons.
    return it == types_.end() ? std::vector<Action>{} : it->second.actions;
}

// Click becomes "tap" and a button index becomes that Action's id; an empty answer or an index
// past the list gives no event. Button 1 with actions [reply, dismiss] gives
// {"actionId":"dismiss","inputValue":null,"notification":echo}.
std::optional<std::string> action_answer(const DeliveryAnswer& answer, const std::vector<Action>& buttons,
                                         const json::object& echo) {
    std::string action_id;
    if (answer.kind == DeliveryAnswer::Kind::Click)
        action_id = "tap";
    else if (answer.kind == DeliveryAnswer::Kind::Button && answer.button < buttons.size())
        action_id = buttons[answer.button].id;
    else
        return std::nullopt;
    json::object payload;
    payload["actionId"] = action_id;
    payload["inputValue"] = nullptr;
    payload["notification"] = echo;
    return json::serialize(payload);
}

void NotificationState::notify(const Options& options) {
    Delivery delivery;
    delivery.title = options.title.value_or(product_name_);
    delivery.body = options.body;
    delivery.sound = options.sound;
    // Whether to wait is decided once, at send time, by whether any "actionPerformed" listener
    // exists.
    delivery.waiting = listeners_->has(kActionPerformed);
    if (!delivery.waiting) {
        // Without a listener no buttons are attached and the answer is discarded. Only the
        // notifier is captured, not the state.
        spawn([notifier = notifier_, delivery = std::move(delivery)] { notifier->deliver(delivery); });
        return;
    }
    if (options.action_type_id) delivery.buttons = actions_of(*options.action_type_id);
    // shared_from_this keeps the state alive for the whole blocking delivery and the emit after
    // it.
    auto deliver = [self = shared_from_this(), delivery = std::move(delivery), echo = options.echo] {
        DeliveryAnswer answer = self->notifier_->deliver(delivery);
        if (auto payload = action_answer(answer, delivery.buttons, echo))
            self->listeners_->emit(kActionPerformed, *payload);
    };
    // deliver can block until the user acts or the server leaves, so it runs on waiting_runner_
    // when one is set and otherwise on its own detached thread.
    if (waiting_runner_) return waiting_runner_(std::move(deliver));
    std::thread([deliver = std::move(deliver)] {
        pthread_setname_np(pthread_self(), "notification");
        deliver();
    }).detach();
}

bridge::Module module(std::shared_ptr<NotificationState> state) {
    using bridge::Arguments;
    using bridge::Call;
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    bridge::Module m("notification", replacement_script(kWindows));

    // Arguments are read while the call is at hand; the work and the answer
    // run as a task.
    m.command("notify", [state](const Call& call) {
        auto value = Arguments(call).required<json::value>("options");
        if (!value) return call.respond.error(value.error().message);
        auto options = read_options(value.value(), random_id);
        if (!options) return call.respond.error(Arguments(call).invalid("options", options.error().message));
        // respond is called once notify returns, which does not wait for the user's answer.
        state->spawn([state, respond = call.respond, options = std::move(options.value())] {
            state->notify(options);
            respond.ok(nullptr);
        });
    });
    // Permission is always reported as granted.
    m.command("request_permission", [state](const Call& call) {
        state->spawn([respond = call.respond] { respond.ok("granted"); });
    });
    m.command("is_permission_granted", [state](const Call& call) {
        state->spawn([respond = call.respond] { respond.ok(true); });
    });
    m.command("register_action_types", [state](const Call& call) {
        auto value = Arguments(call).required<json::value>("types");
        if (!value) return call.respond.error(value.error().message);
        auto types = read_action_types(value.value());
        if (!types) return call.respond.error(Arguments(call).invalid("types", types.error().message));
        state->spawn([state, respond = call.respond, types = std::move(types.value())]() mutable {
            state->register_action_types(std::move(types));
            respond.ok(nullptr);
        });
    });
    m.command("remove_active", [state](const Call& call) {
        auto value = Arguments(call).optional<json::value>("notifications");
        if (!value) return call.respond.error(value.error().message);
        // An absent list is passed on as a null pointer.
        const json::value* list = value.value() ? &*value.value() : nullptr;
        if (auto ok = check_notification_ids(list); !ok)
            return call.respond.error(Arguments(call).invalid("notifications", ok.error().message));
        // Nothing to remove: deliveries are not kept.
        state->spawn([respond = call.respond] { respond.ok(nullptr); });
    });
    // Listener bookkeeping is answered where the call arrives.
    bridge::PluginListeners::add_commands(m, state->listeners());
    m.on_install([state](platform::App& app) {
        // The app is captured by reference, so it must outlive every task the state spawns.
        state->set_spawn([&app](std::function<void()> task) { app.spawn(std::move(task)); });
    });
    return m;
}

bridge::Module module() {
    // The product name serves as both the bus app name and the default title, and the identifier
    // is sent as the desktop-entry hint.
    auto notifier = std::make_shared<DesktopNotifier>(std::string(shell::kProductName), std::string(shell::kIdentifier));
    return module(std::make_shared<NotificationState>(std::move(notifier), std::string(shell::kProductName)));
}

}  // namespace notification
