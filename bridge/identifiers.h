/*
 * Plain constants with no code of their own. Several repeat the text of others by hand, so a
 * change to one must be carried into every text that spells it out again.
 */
#pragma once
// The bridge's fixed names. The page scripts, the shell and page code written
// against the bridge use exactly these texts.
#include <string_view>

namespace bridge::names {

inline constexpr std::string_view kInternals = "__HALVEX_INTERNALS__";
inline constexpr std::string_view kShellMarker = "__HALVEX_SHELL__";
inline constexpr std::string_view kApiObject = "__HALVEX__";
inline constexpr std::string_view kEventInternals = "__HALVEX_EVENT_INTERNALS__";
inline constexpr std::string_view kPatternProperty = "__HALVEX_PATTERN__";
inline constexpr std::string_view kSerializeToIpc = "__HALVEX_TO_IPC__";
inline constexpr std::string_view kInvokeKeyField = "__HALVEX_INVOKE_KEY__";

// Header names here use only letters and "-", so each passes is_header_name.
inline constexpr std::string_view kCallbackHeader = "Halvex-Callback";
inline constexpr std::string_view kErrorHeader = "Halvex-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Halvex-Invoke-Key";
inline constexpr std::string_view kResponseHeader = "Halvex-Response";
inline constexpr std::string_view kChannelIdHeader = "Halvex-Channel-Id";

inline constexpr std::string_view kChannelModule = "__HALVEX_CHANNEL__";
// This spells out kPluginPrefix, then kChannelModule, then "|fetch". It is not built from them, so
// all three must change together.
inline constexpr std::string_view kChannelFetch = "plugin:__HALVEX_CHANNEL__|fetch";
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

inline constexpr std::string_view kAppScheme = "halvex";
inline constexpr std::string_view kIpcScheme = "ipc";
// Same text as kIpcScheme, but a separate constant.
inline constexpr std::string_view kIpcHandler = "ipc";
// This is kAppScheme followed by "://", written out again.
inline constexpr std::string_view kEventPrefix = "halvex://";
inline constexpr std::string_view kDragRegionAttribute = "data-halvex-drag-region";

inline constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace bridge::names
