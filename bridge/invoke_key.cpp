/*
 * Draws the per-run invoke key and compares candidate keys against it. draw fills 16 raw bytes
 * from the random source and encodes them with z85_encode into 20 printable characters. It then
 * wipes the raw bytes. matches compares a candidate without stopping at the first difference.
 */
#include "bridge/invoke_key.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace bridge {

int os_random(std::span<std::uint8_t> out) {
    // getentropy serves at most 256 bytes a call.
    for (std::size_t done = 0; done < out.size();) {
        std::size_t n = std::min<std::size_t>(256, out.size() - done);
        // On failure the errno value is returned at once, so a partly filled buffer is never
        // reported as success.
        if (getentropy(out.data() + done, n) != 0) return errno;
        done += n;
    }
    return 0;
}

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char kAlphabet[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    // Only whole four-byte groups are read. Each group becomes a big-endian 32-bit value, written
    // as five base-85 digits, most significant first.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t(bytes[i]) << 24) | (std::uint32_t(bytes[i + 1]) << 16) |
                              (std::uint32_t(bytes[i + 2]) << 8) | std::uint32_t(bytes[i + 3]);
        char chunk[5];
        for (int j = 4; j >= 0; --j) {
            chunk[j] = kAlphabet[value % 85];
            value /= 85;
        }
        out.append(chunk, 5);
    }
    return out;
}

platform::Result<InvokeKey> InvokeKey::draw(const RandomSource& random) {
    std::array<std::uint8_t, kRandomBytes> bytes{};
    if (int err = random(bytes); err != 0)
        return platform::fail("failed to draw the invoke key from the operating system's random source: " +
                              std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")");
    InvokeKey key(z85_encode(bytes));
    // The raw bytes are wiped once encoded, so only the encoded text lives on, inside the key.
    explicit_bzero(bytes.data(), bytes.size());
    return key;
}

bool InvokeKey::matches(std::string_view candidate) const {
    // Every byte of the stored key is compared whatever the candidate holds,
    // so the time taken says nothing about where a guess went wrong.
    unsigned char diff = candidate.size() == text_.size() ? 0 : 1;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        unsigned char c = i < candidate.size() ? static_cast<unsigned char>(candidate[i]) : 0;
        diff |= static_cast<unsigned char>(text_[i]) ^ c;
    }
    return diff == 0;
}

}  // namespace bridge
