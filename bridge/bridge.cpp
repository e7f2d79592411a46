/*
 * Connects the shell's web views to the page-call machinery. It builds one channel queue, one page
 * table and one module registry, all shared, and hands calls from both transports to one
 * dispatcher. A scheme request passes the method checks, the page lookup and head parsing, and is
 * admitted before its body is read; it is answered through a responder that stays on the main
 * thread. A posted message is parsed into the same call head and dispatched, and its answer
 * becomes a script evaluated in the calling document. Document commits and detaches go to the page
 * table first and are then announced to the modules.
 */
#include "bridge/bridge.h"

#include <atomic>
#include <thread>

#include "bridge/identifiers.h"
#include "bridge/posted_message.h"

namespace bridge {

// Allows any origin and exposes the response-status header, so page script can read whether a call
// succeeded.
void add_cors_headers(Headers& headers) {
    headers.add("Access-Control-Allow-Origin", "*");
    headers.add("Access-Control-Expose-Headers", std::string(names::kResponseHeader));
}

namespace {

// Each module's install hook runs before it joins the registry, in the given order, and the
// channel module goes in last, so application modules come first in every lookup and walk.
std::shared_ptr<ModuleRegistry> registry_of(platform::App& app, std::vector<Module> modules,
                                            std::shared_ptr<ChannelQueue> channels) {
    auto registry = std::make_shared<ModuleRegistry>();
    for (auto& m : modules) {
        m.installed(app);
        registry->install(std::move(m));
    }
    registry->install(channel_module(std::move(channels)));
    return registry;
}

SchemeResponse text_response(int status, std::string text) {
    SchemeResponse r{status, {}, std::move(text)};
    add_cors_headers(r.headers);
    r.headers.add("Content-Type", "text/plain");
    return r;
}

// Every answer, errors included, goes out with status 200; success or failure travels only in the
// response header as "ok" or "error". Only Bytes answers are labelled octet-stream, and errors are
// sent as JSON.
SchemeResponse answer_response(Answer answer) {
    SchemeResponse r{200, {}, std::move(answer.data)};
    add_cors_headers(r.headers);
    bool ok = answer.kind != Answer::Kind::Error;
    r.headers.add("Content-Type", answer.kind == Answer::Kind::Bytes ? "application/octet-stream" : "application/json");
    r.headers.add(std::string(names::kResponseHeader), ok ? "ok" : "error");
    return r;
}

// Answers given while the handler is still running on the main thread go out
// at once; later ones, from any thread, are queued to the main thread.
struct MainThreadResponder {
    MainThreadResponder(platform::App& a, SchemeResponder r) : app(a), respond(std::move(r)) {}
    platform::App& app;
    SchemeResponder respond;
    // The thread that built the responder, which is the main thread running handle_scheme_request.
    std::thread::id handler_thread = std::this_thread::get_id();
    // handle_scheme_request clears this once route returns; from then on, even answers given on
    // the main thread are queued through run_on_main.
    std::atomic<bool> in_handler{true};

    void operator()(SchemeResponse response) {
        if (in_handler.load() && std::this_thread::get_id() == handler_thread) return respond(std::move(response));
        // The response is moved into shared storage that the queued lambda captures, and moved out
        // again when the lambda runs on the main thread.
        auto shared = std::make_shared<SchemeResponse>(std::move(response));
        app.run_on_main([respond = respond, shared] { respond(std::move(*shared)); });
    }
};

}  // namespace

// Member order matters: channels_ is built first because pages_, modules_ and dispatcher_ all
// receive it, and dispatcher_ comes last because it takes modules_ and pages_.
Bridge::Bridge(platform::App& app, InvokeKey key, std::vector<Module> modules, const PermissionSet& permissions,
               Diagnostics diagnostics)
    : app_(app),
      channels_(std::make_shared<ChannelQueue>()),
      pages_(std::make_shared<Pages>(app, channels_)),
      modules_(registry_of(app, std::move(modules), channels_)),
      dispatcher_(std::move(key), permissions, modules_, pages_, channels_, std::move(diagnostics)) {}

void Bridge::attach(platform::WebView& view, std::string window_label) {
    pages_->attach(view, std::move(window_label));
}

void Bridge::document_committed(std::string_view webview, std::string url) {
    std::uint64_t document = pages_->document_committed(webview, std::move(url));
    // Modules hear only when Pages returns a non-zero document id; detach below uses 0 to say the
    // web view is gone.
    if (document) modules_->each([&](const Module& m) { m.document_changed(webview, document); });
}

void Bridge::detach(std::string_view webview) {
    pages_->detach(webview);
    modules_->each([&](const Module& m) { m.document_changed(webview, 0); });
}

SchemeOutcome Bridge::handle_scheme_request(std::string_view webview, SchemeRequest request, SchemeResponder respond) {
    // A preflight is answered with the CORS headers and any request header allowed, before any
    // page lookup or parsing.
    if (request.method == "OPTIONS") {
        SchemeResponse r{200, {}, {}};
        add_cors_headers(r.headers);
        r.headers.add("Access-Control-Allow-Headers", "*");
        respond(std::move(r));
        return SchemeOutcome::Answered;
    }
    if (request.method != "POST") {
        respond(text_response(405, "only POST and OPTIONS are allowed"));
        return SchemeOutcome::Answered;
    }
    // A request from a web view that was never attached, or has been detached, is refused with
    // 500.
    const PageState* page = pages_->find(webview);
    if (!page) {
        respond(text_response(500, "failed to acquire webview reference"));
        return SchemeOutcome::Answered;
    }
    auto parsed = parse_scheme_call(request);
    if (!parsed) {
        respond(text_response(500, parsed.error().message));
        return SchemeOutcome::Answered;
    }

    CallHead head;
    head.command = std::move(parsed->command);
    head.callback = parsed->callback;
    head.error = parsed->error;
    // Local only when both the request's Origin and the document the web view
    // has committed are local: a remote page on its way out cannot pass.
    head.origin = Origin::classify(parsed->origin);
    head.origin.local = head.origin.local && Origin::classify(page->url).local;
    head.headers = std::move(request.headers);
    head.invoke_key = std::move(parsed->invoke_key);
    head.page = pages_->current(webview);
    head.window = page->window;

    // Admission comes before the body is read. A dropped call leaves the responder uncalled, so
    // the request stays pending, and a refused call is answered as an error without its body ever
    // being read.
    auto admission = dispatcher_.admit(head);
    if (admission.kind == Admission::Kind::Drop) return SchemeOutcome::Dropped;
    if (admission.kind == Admission::Kind::Refuse) {
        respond(answer_response(Answer::error_message(admission.refusal)));
        return SchemeOutcome::Answered;
    }

    // read_body is optional; a request without it parses an empty string as the body of the
    // declared type.
    auto body = parse_scheme_body(parsed->body_type, request.read_body ? request.read_body() : std::string());
    if (!body) {
        respond(text_response(500, body.error().message));
        return SchemeOutcome::Answered;
    }
    // The sink is shared by every copy of the Responder, so a command may keep the responder and
    // answer later from another thread.
    auto sink = std::make_shared<MainThreadResponder>(app_, std::move(respond));
    dispatcher_.route(head, admission, body.value(),
                      Responder([sink](Answer answer) { (*sink)(answer_response(std::move(answer))); }));
    // This happens only after route returns; an answer given synchronously inside the handler has
    // already gone out directly.
    sink->in_handler.store(false);
    return SchemeOutcome::Answered;
}

// Messages from a web view with no page state are ignored without any answer.
void Bridge::handle_posted_message(std::string_view webview, std::string_view text) {
    const PageState* page = pages_->find(webview);
    if (!page) return;
    PageRef ref = pages_->current(webview);
    auto message = parse_posted_message(text);
    if (!message) {
        // The page's promise never settles; its console says why.
        pages_->evaluate(ref, "console.error(" + json::serialize(json::string(message.error().message)) + ")");
        return;
    }

    CallHead head;
    head.command = std::move(message->command);
    head.callback = message->callback;
    head.error = message->error;
    // The sender is the web view's committed top document: the message
    // handler is reachable only from it.
    head.origin = Origin::classify(page->url);
    head.headers = std::move(message->headers);
    head.invoke_key = std::move(message->invoke_key);
    head.page = ref;
    head.window = page->window;

    // The answer callback captures the shared Pages pointer and the ids by value, not the head or
    // this, so it can run after this call has returned.
    auto pages = pages_;
    std::uint32_t callback = head.callback, error = head.error;
    Body body(std::move(message->payload));
    dispatcher_.dispatch(head, body, Responder([pages, ref, callback, error](Answer answer) {
                             std::string script;
                             switch (answer.kind) {
                                 case Answer::Kind::Json:
                                     // An empty JSON answer rejects through the error callback
                                     // with a fixed message instead of resolving.
                                     if (answer.data.empty()) {
                                         script = json_answer_script(error, "\"the answer could not be formatted\"");
                                         break;
                                     }
                                     script = json_answer_script(callback, answer.data);
                                     break;
                                 case Answer::Kind::Bytes:
                                     // Bytes reach the page as a JSON array of numbers built by
                                     // bytes_as_json_array.
                                     script = json_answer_script(callback, bytes_as_json_array(answer.data));
                                     break;
                                 case Answer::Kind::Error:
                                     // An error carrying no data rejects with null.
                                     script = json_answer_script(error, answer.data.empty() ? "null" : answer.data);
                                     break;
                             }
                             pages->evaluate(ref, std::move(script));
                         }));
}

}  // namespace bridge
