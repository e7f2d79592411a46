#include "bridge/scripts/page_scripts.h"

#include <cstdio>
#include <cstdlib>

#include "bridge/identifiers.h"
#include "bridge/json.h"

namespace bridge::scripts {

// The .js files of this folder, embedded at build time.
namespace embedded {
extern const std::string_view kMarker, kTransport, kPayloadEncoder, kMetadata, kFreezePrototype, kPattern,
    kPatternDispatch, kCore, kPrintOverride, kDragRegion, kZoomKeys;
}

namespace {

std::string json_string(std::string_view text) { return json::serialize(json::string(text)); }

// Fills "@@NAME@@" in a template. Each placeholder is there exactly once; a
// template that disagrees is a build fault, caught by the first test run.
class Template {
public:
    explicit Template(std::string_view text) : text_(text) {}
    Template& fill(std::string_view name, std::string_view value) {
        std::string token = "@@" + std::string(name) + "@@";
        auto at = text_.find(token);
        if (at == std::string::npos || text_.find(token, at + 1) != std::string::npos) {
            std::fprintf(stderr, "page script template: placeholder %s is not there exactly once\n", token.c_str());
            std::abort();
        }
        text_.replace(at, token.size(), value);
        return *this;
    }
    std::string text() { return std::move(text_); }

private:
    std::string text_;
};

// Pieces of the core bundle share one function, each in its own block so
// their names do not meet.
void add_block(std::string& bundle, std::string_view piece) {
    bundle += "{\n";
    bundle += piece;
    bundle += "\n}\n";
}

std::string core_bundle(const PageScriptParts& parts) {
    std::string bundle = "(function () {\n";
    if (parts.freeze_prototype) add_block(bundle, embedded::kFreezePrototype);
    json::object record;
    record["pattern"] = parts.pattern;
    add_block(bundle, Template(embedded::kPattern).fill("PATTERN", json::serialize(record)).text());
    add_block(bundle, embedded::kPatternDispatch);
    add_block(bundle, Template(embedded::kCore)
                          .fill("OS_NAME", json_string(kOsName))
                          .fill("PROTOCOL_SCHEME", json_string(parts.https_scheme ? "https" : "http"))
                          .text());
    if (!parts.event_dispatch.empty()) add_block(bundle, parts.event_dispatch);
    bundle += "})();\n";
    return bundle;
}

}  // namespace

std::vector<std::string> page_scripts(const PageScriptParts& parts) {
    std::vector<std::string> list;
    list.emplace_back(parts.webview_layer);
    list.emplace_back(embedded::kMarker);
    list.emplace_back(parts.transport);
    list.push_back(Template(embedded::kMetadata)
                       .fill("WINDOW_LABEL", json_string(parts.window_label))
                       .fill("WEBVIEW_LABEL", json_string(parts.webview_label))
                       .text());
    list.push_back(core_bundle(parts));
    for (std::string_view script : parts.module_scripts)
        if (!script.empty())
            // The line break keeps a closing line comment from swallowing the end.
            list.push_back("(function () { " + std::string(script) + "\n})();");
    if (parts.global_api)
        for (std::string_view script : parts.global_api_scripts) list.emplace_back(script);
    if (parts.zoom_hotkeys) list.emplace_back(embedded::kZoomKeys);
    return list;
}

std::string transport_script(const InvokeKey& key) {
    // The key goes in last, so no later placeholder is looked for inside it.
    return Template(embedded::kTransport)
        .fill("OS_NAME", json_string(kOsName))
        .fill("CHANNEL_FETCH", json_string(names::kChannelFetch))
        .fill("PAYLOAD_ENCODER", embedded::kPayloadEncoder)
        .fill("INVOKE_KEY", json_string(key.text()))
        .text();
}

std::string_view print_override_script() { return embedded::kPrintOverride; }
std::string_view drag_region_script() { return embedded::kDragRegion; }

}  // namespace bridge::scripts
