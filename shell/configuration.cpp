/*
 * Builds the shell's context from two build-time literals, the workbench URL and the version. Both
 * are parsed first, and either failure ends build_context with that error before anything is
 * filled in. parse_semantic_version splits off build metadata at the first "+", then a pre-release
 * at the first "-", then reads exactly three numbers. parse_absolute_url relies on GLib's URI
 * parser and returns its normalised string. Everything else in the context is a fixed value or an
 * embedded resource.
 */
#include "shell/configuration.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "bridge/modules/page_scripts.h"
#include "notification/page_scripts.h"
#include "shell/embedded.h"

#ifndef HALVEX_WORKBENCH_URL
#error "HALVEX_WORKBENCH_URL is set by the build"
#endif

namespace shell {

using platform::fail;
using platform::Result;

Literals built_in_literals() { return {HALVEX_WORKBENCH_URL, "0.1.0"}; }

namespace {

bool is_numeric(std::string_view s) {
    // Digits are tested as unsigned char so bytes above 127 are valid input to isdigit. An empty
    // string is not numeric.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A numeric identifier has no leading zero, except "0" itself.
bool parse_number(std::string_view s, std::uint64_t& out) {
    // "0" passes and "01" fails. from_chars also fails on values above the uint64 range, which
    // returns false.
    if (!is_numeric(s) || (s.size() > 1 && s[0] == '0')) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Dot-separated parts must each be non-empty and made of letters, digits or "-". "rc.1" passes,
// while "rc..1" and a trailing "." fail. The leading-zero rule applies only to all-digit parts and
// only when requested: "01" fails but "beta-01" passes.
bool valid_identifiers(std::string_view s, bool numeric_without_leading_zero) {
    if (s.empty()) return false;
    for (std::size_t start = 0;;) {
        std::size_t dot = s.find('.', start);
        std::string_view part = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty()) return false;
        for (unsigned char c : part)
            if (!std::isalnum(c) && c != '-') return false;
        if (numeric_without_leading_zero && is_numeric(part) && part.size() > 1 && part[0] == '0') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

Result<platform::SemanticVersion> parse_semantic_version(std::string_view text) {
    platform::SemanticVersion v;
    std::string_view rest = text;
    // "+" is split first so a dash inside build metadata is not taken for a pre-release.
    // "1.0.0-rc.1+exp-5" gives build "exp-5" and pre-release "rc.1".
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        v.build = std::string(rest.substr(plus + 1));
        if (!valid_identifiers(v.build, false)) return fail("invalid build metadata in version \"" + std::string(text) + "\"");
        rest = rest.substr(0, plus);
    }
    // Only the first dash splits, so "1.0.0-alpha-2" has pre-release "alpha-2".
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        v.pre_release = std::string(rest.substr(dash + 1));
        if (!valid_identifiers(v.pre_release, true))
            return fail("invalid pre-release in version \"" + std::string(text) + "\"");
        rest = rest.substr(0, dash);
    }
    std::uint64_t* parts[] = {&v.major, &v.minor, &v.patch};
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos) ||
            !parse_number(rest.substr(0, i < 2 ? dot : std::string_view::npos), *parts[i]))
            return fail("invalid version \"" + std::string(text) + "\": expected major.minor.patch");
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return v;
}

Result<std::string> parse_absolute_url(std::string_view text) {
    std::string owned(text);
    GError* error = nullptr;
    // g_uri_parse accepts only absolute URIs, so a relative reference fails here with GLib's
    // message.
    GUri* uri = g_uri_parse(owned.c_str(), G_URI_FLAGS_NONE, &error);
    if (!uri) {
        std::string message = "invalid URL \"" + owned + "\": " + error->message;
        g_error_free(error);
        return fail(message);
    }
    const char* host = g_uri_get_host(uri);
    if (!host || !*host) {
        g_uri_unref(uri);
        return fail("invalid URL \"" + owned + "\": no host");
    }
    char* normalised = g_uri_to_string(uri);
    std::string result(normalised);
    g_free(normalised);
    g_uri_unref(uri);
    return result;
}

Result<platform::Context> build_context(const Literals& literals) {
    auto url = parse_absolute_url(literals.workbench_url);
    // The URL is checked first, so when both literals are bad only the URL error is reported.
    if (!url) return url.error();
    auto version = parse_semantic_version(literals.version);
    if (!version) return version.error();

    platform::Context context;
    auto& config = context.config;
    config.product_name = std::string(kProductName);
    // The config keeps the version text as written; the package below gets the parsed version.
    config.version = literals.version;
    config.identifier = std::string(kIdentifier);
    config.global_api = true;
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                           "icons/icon.icns",   "icons/icon.ico",    "icons/icon.png"};
    config.minimum_system_version = "10.13";

    platform::WindowConfig main;
    main.label = std::string(kMainWindowLabel);
    main.url = url.value();
    main.title = std::string(kDisplayTitle);
    main.width = 1280;
    main.height = 860;
    main.min_width = 960;
    main.min_height = 640;
    main.center = true;
    config.windows.push_back(std::move(main));

    context.assets = platform::AssetTable({resources::kAssets, resources::kAssetCount});
    context.default_window_icon = {resources::kDefaultWindowIcon, resources::kIconSize, resources::kIconSize};
    context.package = {std::string(kProductName), std::move(version.value()), "", std::string(kDescription),
                       std::string(kPackageName)};
    context.message_pattern = "brownfield";
    // The API object first; the launch-at-login and notification adapters
    // add their members to it.
    context.global_api_scripts = bridge::global_api_scripts();
    context.global_api_scripts.emplace_back(notification::api_script());
    return context;
}

}  // namespace shell
