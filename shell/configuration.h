#pragma once
// The shell's built-in configuration: every setting is fixed when the
// executable is built; nothing is read at run time.
#include <string>
#include <string_view>

#include "platform/context.h"
#include "platform/result.h"

namespace shell {

inline constexpr std::string_view kProductName = "Halvex坐席工作台";
inline constexpr std::string_view kDisplayTitle = "Halvex 坐席工作台";
inline constexpr std::string_view kIdentifier = "com.tessaly.corvane-seat";
inline constexpr std::string_view kPackageName = "corvane-seat";
inline constexpr std::string_view kDescription = "Halvex 坐席工作台桌面壳";
inline constexpr std::string_view kMainWindowLabel = "main";

// The texts that are parsed while the context is built. A packager sets the
// workbench address with -DWORKBENCH_URL=...; tests build other values.
struct Literals {
    std::string workbench_url;
    std::string version;
};
Literals built_in_literals();

platform::Result<platform::SemanticVersion> parse_semantic_version(std::string_view text);
// Absolute URL with scheme and host, normalised.
platform::Result<std::string> parse_absolute_url(std::string_view text);

platform::Result<platform::Context> build_context(const Literals& literals = built_in_literals());

}  // namespace shell
