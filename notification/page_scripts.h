#pragma once
// The notification module's page scripts, embedded at build time from page/.
#include <string>
#include <string_view>

namespace notification {

// The replacement of the page's Notification, from its template; the
// load-time permission query is skipped on Windows.
std::string replacement_script(bool is_windows);
// The `notification` member of the global API object.
std::string_view api_script();

}  // namespace notification
