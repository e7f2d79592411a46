#pragma once
// The web views the bridge serves and the document each one shows. Answers,
// channel messages and console lines reach a page only through here, so one
// that arrives after its web view is gone, or after the document it was meant
// for was replaced, is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"
#include "platform/webview.h"

namespace bridge {

class ChannelQueue;

// One document of one web view.
struct PageRef {
    std::string webview;
    std::uint64_t document = 0;  // 0: none committed yet
};

struct PageState {
    platform::WebView* view = nullptr;
    std::string window;  // label of the window that holds the web view
    std::string url;     // the last committed document's URL
    std::uint64_t document = 0;
};

class Pages : public std::enable_shared_from_this<Pages> {
public:
    Pages(platform::App& app, std::shared_ptr<ChannelQueue> queue);

    // Main thread. The backend reports each web view, each committed
    // document (never a navigation still in progress) and each web view that
    // goes away.
    void attach(platform::WebView& view, std::string window_label);
    std::uint64_t document_committed(std::string_view webview, std::string url);
    void detach(std::string_view webview);
    const PageState* find(std::string_view webview) const;
    PageRef current(std::string_view webview) const;

    // Any thread. The script runs on the main thread in that document, or not
    // at all. Scripts queued together run as one evaluation, in order.
    void evaluate(PageRef page, std::string script);

private:
    void drain();

    platform::App& app_;
    std::shared_ptr<ChannelQueue> queue_;
    std::map<std::string, PageState, std::less<>> pages_;  // main thread only
    std::uint64_t next_document_ = 1;                      // main thread only

    std::mutex outbox_mutex_;
    std::vector<std::pair<PageRef, std::string>> outbox_;
    bool drain_scheduled_ = false;
};

// Joins scripts so that one that throws does not stop the others; its
// exception is rethrown from a task so the page still reports it.
std::string join_scripts(std::vector<std::string>& scripts);

}  // namespace bridge
