/*
 * Serves embedded frontend files. Look-ups scan the entry table linearly, and each get
 * decompresses the matching entry anew. resolve maps a request path through its fallbacks to a
 * table key, decompresses that entry, and labels it with media_type, which checks content
 * signatures before falling back to the file extension.
 */
#include "platform/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

// Linear scan; when keys repeat, the first entry wins.
const EmbeddedAsset* AssetTable::find(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.key == key) return &entry;
    return nullptr;
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
    const EmbeddedAsset* entry = find(key);
    if (!entry) return std::nullopt;
    return brotli_decompress({entry->data, entry->size}, entry->original_size);
}

std::optional<Asset> AssetTable::resolve(std::string_view request_path) const {
    // One leading slash is dropped and an empty path becomes "index.html". For "/about", the keys
    // tried are "/about", "/about.html", "/about/index.html" and "/index.html".
    std::string path = request_path.empty() ? std::string("index.html")
                                            : std::string(request_path.substr(request_path.front() == '/'));
    const std::array candidates = {path, path + ".html", path + "/index.html", std::string("index.html")};
    for (const auto& candidate : candidates) {
        std::string key = "/" + candidate;
        if (!find(key)) continue;
        auto bytes = get(key);
        // A key that is found but fails to decompress ends the search with nothing; later
        // candidates are not tried.
        if (!bytes) return std::nullopt;
        // The type follows the file that answers, not the path asked for: a
        // missing "/x.js" answered by the page is still HTML.
        std::string type = media_type(key, *bytes);
        return Asset{std::move(key), std::move(*bytes), std::move(type)};
    }
    return std::nullopt;
}

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> data, std::size_t original_size) {
    // The buffer is exactly the recorded size. Success requires the decoder to finish and fill it
    // completely, so a stream that decodes to a different length yields nothing.
    std::string out(original_size, '\0');
    size_t decoded = original_size;
    auto* target = reinterpret_cast<std::uint8_t*>(out.data());
    if (BrotliDecoderDecompress(data.size(), data.data(), &decoded, target) != BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != original_size)
        return std::nullopt;
    return out;
}

namespace {

struct Signature {
    std::size_t offset;
    std::string_view magic;
    std::string_view type;
};

// Binary formats whose first bytes name them unambiguously.
constexpr std::string_view sig(const char* s, std::size_t n) { return {s, n}; }
// Checked in order and the first match wins. Entries at offset 8 apply only to content that starts
// with "RIFF".
const Signature kSignatures[] = {
    {0, sig("\x89PNG\r\n\x1a\n", 8), "image/png"},
    {0, sig("\xFF\xD8\xFF", 3), "image/jpeg"},
    {0, "GIF87a", "image/gif"},
    {0, "GIF89a", "image/gif"},
    {8, "WEBP", "image/webp"},
    {8, "WAVE", "audio/wav"},
    {0, sig("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    {0, "%PDF-", "application/pdf"},
    {0, sig("\x00" "asm", 4), "application/wasm"},
    {0, "wOFF", "font/woff"},
    {0, "wOF2", "font/woff2"},
    {0, sig("\x00\x01\x00\x00\x00", 5), "font/ttf"},
    {0, "OTTO", "font/otf"},
    {0, sig("PK\x03\x04", 4), "application/zip"},
    {0, sig("\x1F\x8B", 2), "application/gzip"},
    {0, "ID3", "audio/mpeg"},
    {0, "OggS", "audio/ogg"},
    {0, sig("\x1A\x45\xDF\xA3", 4), "video/webm"},
    {4, "ftyp", "video/mp4"},
};

struct Extension {
    std::string_view ext;
    std::string_view type;
};

const Extension kExtensions[] = {
    {"html", "text/html"},         {"htm", "text/html"},          {"js", "text/javascript"},
    {"mjs", "text/javascript"},    {"css", "text/css"},           {"json", "application/json"},
    {"map", "application/json"},   {"svg", "image/svg+xml"},      {"png", "image/png"},
    {"jpg", "image/jpeg"},         {"jpeg", "image/jpeg"},        {"gif", "image/gif"},
    {"webp", "image/webp"},        {"avif", "image/avif"},        {"ico", "image/vnd.microsoft.icon"},
    {"txt", "text/plain"},         {"csv", "text/csv"},           {"xml", "application/xml"},
    {"wasm", "application/wasm"},  {"woff", "font/woff"},         {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},           {"otf", "font/otf"},           {"pdf", "application/pdf"},
    {"mp3", "audio/mpeg"},         {"wav", "audio/wav"},          {"ogg", "audio/ogg"},
    {"mp4", "video/mp4"},          {"webm", "video/webm"},
};

// Lowercased extension of the last path segment, taken after its final dot: "/img/Logo.PNG" gives
// "png", while "/a.b/c" gives the empty string.
std::string lower_extension(std::string_view path) {
    auto slash = path.find_last_of('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return {};
    std::string ext(name.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

std::string media_type(std::string_view path, std::string_view content) {
    std::string ext = lower_extension(path);
    // An .svg path is never sniffed, so its type always comes from the extension table.
    if (ext != "svg") {
        for (const auto& s : kSignatures)
        {
            // The RIFF family names its kind at offset 8.
            if (s.offset == 8 && content.substr(0, 4) != "RIFF") continue;
            // Content too short to hold the signature at its offset cannot match.
            if (content.size() >= s.offset + s.magic.size() && content.substr(s.offset, s.magic.size()) == s.magic)
                return std::string(s.type);
        }
    }
    for (const auto& e : kExtensions)
        if (e.ext == ext) return std::string(e.type);
    // Used when neither a signature nor a known extension matches, including for paths without an
    // extension.
    return "application/octet-stream";
}

}  // namespace platform
