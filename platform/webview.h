#pragma once
#include <string>

namespace platform {

// The web view hosted by a window. Label and URL are read on the main
// thread; evaluate() may be called from any thread and always runs the script
// on the main thread.
class WebView {
public:
    virtual ~WebView() = default;
    virtual std::string label() const = 0;
    virtual std::string url() const = 0;
    virtual void evaluate(std::string script) = 0;
};

}  // namespace platform
