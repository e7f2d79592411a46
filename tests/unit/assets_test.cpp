/*
 * Tests the embedded asset table and its helpers: lookup that falls back to the root page, brotli
 * decoding against an exact expected size, media-type detection from path and content, and the
 * default window icon's pixels. Most cases use the build's single compressed entry, either as
 * generated or filed under extra keys.
 */
#include <gtest/gtest.h>

#include <brotli/decode.h>

#include "platform/assets.h"
#include "shell/embedded.h"

namespace {

const std::string kPlaceholder =
    "<!doctype html><meta charset=\"utf-8\"><title>Halvex 坐席工作台</title>\n";

// Wraps the generated resource array with its count; each test builds its own table from it.
platform::AssetTable embedded() { return platform::AssetTable({resources::kAssets, resources::kAssetCount}); }

TEST(EmbeddedAssets, HoldExactlyThePlaceholderPage) {
    auto table = embedded();
    ASSERT_EQ(table.entries().size(), 1u);
    EXPECT_EQ(table.entries()[0].key, "/index.html");
    // Stored compressed, returned whole.
    EXPECT_NE(table.entries()[0].size, kPlaceholder.size());
    EXPECT_EQ(table.get("/index.html"), kPlaceholder);
}

TEST(EmbeddedAssets, EveryPathEndsAtThePlaceholderPage) {
    auto table = embedded();
    // Paths with and without a leading slash, empty, unknown and trailing-slash paths all resolve
    // to the single entry.
    for (const char* path : {"/", "/index.html", "", "/app", "/missing.js", "index.html", "/deep/er/path/"}) {
        SCOPED_TRACE(path);
        auto asset = table.resolve(path);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->bytes, kPlaceholder);
        EXPECT_EQ(asset->key, "/index.html");
        // What is served is HTML, whatever the path looked like.
        EXPECT_EQ(asset->media_type, "text/html");
    }
}

TEST(AssetLookup, TriesHtmlThenIndexThenTheRootPage) {
    // The build's one compressed entry, filed under several keys.
    const auto& page = resources::kAssets[0];
    const platform::EmbeddedAsset entries[] = {
        {"/index.html", page.data, page.size, page.original_size},
        {"/about.html", page.data, page.size, page.original_size},
        {"/docs/index.html", page.data, page.size, page.original_size},
    };
    platform::AssetTable table(entries);
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"/about", "/about.html"},
        {"/about.html", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/index.html"},  // "/docs//index.html" is no key
        {"/nothing", "/index.html"},
        {"", "/index.html"},
    };
    // "/about" is no key, so "/about.html" is tried and found; "/docs" misses as is and as
    // "/docs.html", then "/docs/index.html" is found; anything left unmatched ends at
    // "/index.html".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto asset = table.resolve(c.path);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->key, c.key);
    }
}

TEST(AssetLookup, CorruptEntryIsNotFoundRatherThanGarbage) {
    const std::uint8_t junk[] = {0xff, 0xff, 0xff, 0xff};
    // These bytes do not decode to the recorded 10-byte result, so both resolve and get must
    // report nothing.
    const platform::EmbeddedAsset entries[] = {{"/index.html", junk, sizeof junk, 10}};
    platform::AssetTable table(entries);
    EXPECT_FALSE(table.resolve("/"));
    EXPECT_FALSE(table.get("/index.html"));
}

TEST(Brotli, RoundTripsThroughTheBuildStep) {
    const auto& page = resources::kAssets[0];
    // original_size comes from the build step and must equal the decoded length exactly.
    auto out = platform::brotli_decompress({page.data, page.size}, page.original_size);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, kPlaceholder);
    // A wrong decoded size is refused, not truncated.
    EXPECT_FALSE(platform::brotli_decompress({page.data, page.size}, page.original_size - 1));
}

TEST(MediaType, SignatureBeatsExtensionExceptForSvg) {
    const std::string png("\x89PNG\r\n\x1a\n....", 12);
    const std::string webp("RIFF\x10\0\0\0WEBPVP8 ", 16);
    struct Case {
        const char* path;
        std::string content;
        const char* type;
    } cases[] = {
        {"/index.html", "<!doctype html>", "text/html"},
        {"/a.HTM", "", "text/html"},
        {"/app.js", "let x", "text/javascript"},
        {"/style.css", "", "text/css"},
        {"/data.json", "{}", "application/json"},
        {"/logo.png", png, "image/png"},
        {"/logo.jpg", png, "image/png"},  // the content names itself
        {"/image", webp, "image/webp"},
        {"/logo.svg", png, "image/svg+xml"},  // never sniffed
        {"/RIFF-but-not-webp", std::string("RIFX\0\0\0\0WEBP", 12), "application/octet-stream"},
        {"/font.woff2", "wOF2....", "font/woff2"},
        {"/unknown.xyz", "hello", "application/octet-stream"},
        {"/noextension", "hello", "application/octet-stream"},
        {"/dir.v1/file", "hello", "application/octet-stream"},
    };
    // Content signatures override extensions, SVG goes by its extension only, extensions match in
    // any case, and a dot in a directory name is not an extension.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::media_type(c.path, c.content), c.type);
    }
}

TEST(DefaultWindowIcon, IsTheDarkBlueRoundedSquare) {
    const std::uint8_t* px = resources::kDefaultWindowIcon;
    // Pixels are 4 bytes each in rows of 32, so at(x, y) points at the first byte of that pixel
    // and [3] is its alpha.
    auto at = [&](int x, int y) { return px + (y * 32 + x) * 4; };
    EXPECT_EQ(at(0, 0)[3], 0) << "corners are transparent";
    EXPECT_EQ(at(31, 31)[3], 0);
    int blue = 0;
    // Counts pixels equal to one opaque colour exactly; more than 512 of the 1024 must match.
    for (int i = 0; i < 32 * 32; ++i)
        if (px[i * 4] == 1 && px[i * 4 + 1] == 36 && px[i * 4 + 2] == 100 && px[i * 4 + 3] == 255) ++blue;
    EXPECT_GT(blue, 32 * 32 / 2) << "most pixels are the opaque dark blue";
}

}  // namespace
