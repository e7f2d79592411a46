/*
 * Keeps, for each attached web view label, the number of the document it currently shows, and
 * delivers scripts only to the document they were addressed to. document_committed hands out
 * increasing numbers starting at 1, so 0 always means "no document". evaluate may run on any
 * thread: it appends to a mutex-guarded outbox and schedules at most one drain on the main thread
 * at a time. drain takes the whole outbox, groups consecutive scripts for the same document and
 * evaluates a group only if that document is still current. The channel queue hears of each new
 * document and of each detach.
 */
#include "bridge/pages.h"

#include "bridge/channel.h"

namespace bridge {

Pages::Pages(platform::App& app, std::shared_ptr<ChannelQueue> queue) : app_(app), queue_(std::move(queue)) {}

void Pages::attach(platform::WebView& view, std::string window_label) {
    // operator[] creates the entry on first attach; attaching the same label again replaces the
    // view and window but keeps the earlier url and document number.
    auto& state = pages_[view.label()];
    state.view = &view;
    state.window = std::move(window_label);
}

std::uint64_t Pages::document_committed(std::string_view webview, std::string url) {
    auto it = pages_.find(webview);
    // An unattached web view gets 0, a number no PageRef is ever delivered to.
    if (it == pages_.end()) return 0;
    it->second.url = std::move(url);
    // One counter serves every web view, so a number is never reused, even when the same URL is
    // loaded again.
    it->second.document = next_document_++;
    // Parked channel data of the old document can no longer be fetched by it.
    queue_->document_committed(webview, it->second.document);
    return it->second.document;
}

void Pages::detach(std::string_view webview) {
    if (auto it = pages_.find(webview); it != pages_.end()) pages_.erase(it);
    // Passes 0, the number no document receives, and does so even for a label that was never
    // attached.
    queue_->document_committed(webview, 0);
}

const PageState* Pages::find(std::string_view webview) const {
    auto it = pages_.find(webview);
    return it == pages_.end() ? nullptr : &it->second;
}

PageRef Pages::current(std::string_view webview) const {
    const auto* state = find(webview);
    return {std::string(webview), state ? state->document : 0};
}

void Pages::evaluate(PageRef page, std::string script) {
    bool schedule = false;
    {
        std::lock_guard lock(outbox_mutex_);
        outbox_.emplace_back(std::move(page), std::move(script));
        // Only the call that finds no drain pending schedules one; later callers just append until
        // drain clears the flag.
        schedule = !drain_scheduled_;
        drain_scheduled_ = true;
    }
    if (schedule)
        app_.run_on_main([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->drain();
        });
}

void Pages::drain() {
    std::vector<std::pair<PageRef, std::string>> batch;
    {
        std::lock_guard lock(outbox_mutex_);
        batch.swap(outbox_);
        // Swapping and clearing the flag under one lock means a script queued while this batch
        // runs schedules a fresh drain instead of waiting unseen.
        drain_scheduled_ = false;
    }
    // Consecutive scripts for the same document become one evaluation.
    std::vector<std::string> run;
    for (std::size_t i = 0; i < batch.size();) {
        const PageRef& page = batch[i].first;
        std::size_t j = i;
        run.clear();
        // Only adjacent entries merge: a batch for documents [A1, A1, B1, A1] gives three
        // evaluations, and order is kept.
        for (; j < batch.size() && batch[j].first.webview == page.webview && batch[j].first.document == page.document;
             ++j)
            run.push_back(std::move(batch[j].second));
        const PageState* state = find(page.webview);
        // A group is dropped when the view is gone, its document was replaced, or it was addressed
        // to document 0.
        if (state && state->view && page.document != 0 && state->document == page.document)
            state->view->evaluate(join_scripts(run));
        i = j;
    }
}

std::string join_scripts(std::vector<std::string>& scripts) {
    // A lone script is returned unchanged, without the try wrapper.
    if (scripts.size() == 1) return std::move(scripts.front());
    std::size_t size = 0;
    // 64 extra bytes per script cover the wrapper text added below.
    for (const auto& s : scripts) size += s.size() + 64;
    std::string out;
    out.reserve(size);
    for (const auto& s : scripts) {
        out += "try {\n";
        out += s;
        // The newline before the closing brace keeps a trailing line comment in the script from
        // swallowing it.
        out += "\n} catch (e) { setTimeout(() => { throw e; }); }\n";
    }
    return out;
}

}  // namespace bridge
