/*
 * Implements the four commands of the "event" module over a shared EventRegistry. Each command
 * reads its arguments through the helpers below and answers with the first failure, then acts on
 * the registry. listen also evaluates a script in the calling page, so the page's own store holds
 * the listener under the same id the registry records.
 */
#include "bridge/modules/event_module.h"

#include "bridge/call.h"
#include "bridge/modules/page_scripts.h"

namespace bridge {

namespace {

// Every command checks the name first, with the same refusal.
platform::Result<std::string> event_name(const Arguments& args) {
    // A missing or non-text name fails here with the argument error. Only a name that is present
    // is checked against the name rule.
    auto name = args.required<std::string>("event");
    if (name && !is_valid_event_name(*name)) return platform::fail(std::string(kInvalidEventName));
    return name;
}

platform::Result<EventTarget> target_argument(const Arguments& args) {
    auto value = args.required<json::value>("target");
    if (!value) return value.error();
    auto target = read_event_target(*value);
    // The target reader's own message goes to args.invalid for the "target" argument.
    if (!target) return platform::fail(args.invalid("target", target.error().message));
    return target;
}

// The payload as JSON text; an absent payload is null.
platform::Result<std::string> payload_text(const Arguments& args) {
    auto payload = args.optional<json::value>("payload");
    if (!payload) return payload.error();
    // A payload that is present is serialized again from its parsed value. The text passed on is
    // therefore the serializer's output, not the page's original text.
    return *payload ? json::serialize(**payload) : std::string("null");
}

}  // namespace

Module event_module(std::shared_ptr<EventRegistry> registry) {
    Module m("event", std::string(event_internals_script()));
    m.on_document([registry](std::string_view webview, std::uint64_t document) {
        registry->document_changed(webview, document);
    });
    m.command("listen", [registry](const Call& call) {
        Arguments args(call);
        auto event = event_name(args);
        if (!event) return call.respond.error(event.error().message);
        auto target = target_argument(args);
        if (!target) return call.respond.error(target.error().message);
        auto handler = args.required<std::uint32_t>("handler");
        if (!handler) return call.respond.error(handler.error().message);

        // The id comes from the process-wide counter, so it never collides with an id handed to
        // another page in this run.
        std::uint32_t id = next_event_id();
        // Lets the registry reach pages for later deliveries. The registry keeps only the first
        // live Pages it is given.
        registry->use_pages(call.pages);
        call.pages->evaluate(call.page, store_listener_script(*event, id, *target, *handler));
        // The listener is recorded under the calling page's document, so add drops a call from a
        // document that has already been replaced.
        registry->add(call.page, *event, id, std::move(*target));
        call.respond.ok(id);
    });
    m.command("unlisten", [registry](const Call& call) {
        Arguments args(call);
        auto event = event_name(args);
        if (!event) return call.respond.error(event.error().message);
        auto id = args.required<std::uint32_t>("eventId");
        if (!id) return call.respond.error(id.error().message);
        // The page has already dropped the handler itself.
        registry->remove(call.page.webview, *event, *id);
        // An unknown web view, event or id is not an error; the answer is null either way.
        call.respond.ok(nullptr);
    });
    m.command("emit", [registry](const Call& call) {
        Arguments args(call);
        auto event = event_name(args);
        if (!event) return call.respond.error(event.error().message);
        auto payload = payload_text(args);
        if (!payload) return call.respond.error(payload.error().message);
        registry->emit(*event, *payload);
        call.respond.ok(nullptr);
    });
    m.command("emit_to", [registry](const Call& call) {
        Arguments args(call);
        auto event = event_name(args);
        if (!event) return call.respond.error(event.error().message);
        auto target = target_argument(args);
        if (!target) return call.respond.error(target.error().message);
        auto payload = payload_text(args);
        if (!payload) return call.respond.error(payload.error().message);
        // Shell listeners of the event still run; the target filters only page listeners.
        registry->emit_to(*target, *event, *payload);
        call.respond.ok(nullptr);
    });
    return m;
}

}  // namespace bridge
