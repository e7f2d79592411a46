#pragma once
// Defined by the file the build generates from the frontend folder and the
// 32 × 32 icon.
#include <cstddef>
#include <cstdint>

#include "platform/assets.h"

namespace resources {

extern const platform::EmbeddedAsset kAssets[];
extern const std::size_t kAssetCount;
inline constexpr int kIconSize = 32;
extern const std::uint8_t kDefaultWindowIcon[kIconSize * kIconSize * 4];

}  // namespace resources
