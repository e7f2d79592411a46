#pragma once
// The files of the frontend folder, Brotli-compressed into the executable at
// build time and decompressed whole when a page asks for one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct EmbeddedAsset {
    std::string_view key;  // "/index.html"
    const std::uint8_t* data;
    std::size_t size;
    std::size_t original_size;
};

struct Asset {
    std::string key;   // the table entry that answered
    std::string bytes;
    std::string media_type;
};

class AssetTable {
public:
    AssetTable() = default;
    explicit AssetTable(std::span<const EmbeddedAsset> entries) : entries_(entries) {}

    // Exact look-up of one key, decompressed.
    std::optional<std::string> get(std::string_view key) const;
    // The app scheme's look-up: the request path with its fallbacks
    // (path, path.html, path/index.html, index.html).
    std::optional<Asset> resolve(std::string_view request_path) const;
    std::span<const EmbeddedAsset> entries() const { return entries_; }

private:
    const EmbeddedAsset* find(std::string_view key) const;
    std::span<const EmbeddedAsset> entries_;
};

// Decompresses a whole Brotli stream whose decoded size is known.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> data,
                                             std::size_t original_size);

// Media type of a served file: from its content when a known binary signature
// is recognised (never for .svg), otherwise from the path's extension.
std::string media_type(std::string_view path, std::string_view content);

}  // namespace platform
