/*
 * Supplies the module's page scripts: the API script as embedded, and the replacement script with
 * its first "__IS_WINDOWS__" replaced by a true or false literal.
 */
#include "notification/page_scripts.h"

namespace notification {

namespace scripts {
extern const std::string_view kReplacement;
extern const std::string_view kApi;
}  // namespace scripts

std::string replacement_script(bool is_windows) {
    static constexpr std::string_view kPlaceholder = "__IS_WINDOWS__";
    std::string script(scripts::kReplacement);
    auto at = script.find(kPlaceholder);
    // A template without the placeholder is returned unchanged.
    if (at != std::string::npos) script.replace(at, kPlaceholder.size(), is_windows ? "true" : "false");
    return script;
}

std::string_view api_script() { return scripts::kApi; }

}  // namespace notification
