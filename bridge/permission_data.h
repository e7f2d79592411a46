#pragma once
// The permission data files, embedded at build time (bridge/permissions/).
#include <string_view>

namespace bridge::embedded {
extern const std::string_view kPermissionCatalogues;
extern const std::string_view kPermissionGrants;
}  // namespace bridge::embedded
