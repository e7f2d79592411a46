#pragma once
// Whether a calling page is one of the shell's own (local) or any other page
// (remote). Only the app scheme with the exact host "localhost" is local.
#include <string>
#include <string_view>

namespace bridge {

struct Origin {
    bool local = false;
    std::string url;  // as given; a remote origin is matched against URL patterns

    static Origin classify(std::string_view url);
    static Origin remote(std::string url) { return {false, std::move(url)}; }
};

// True when the text parses as an absolute URL (a scheme and what follows).
bool is_absolute_url(std::string_view text);

}  // namespace bridge
