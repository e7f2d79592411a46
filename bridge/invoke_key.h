#pragma once
// The per-run invoke key: every page call must carry it. It is never logged,
// shown in an error or put into an answer.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace bridge {

// Fills the buffer with random bytes; returns 0 or an errno value.
using RandomSource = std::function<int(std::span<std::uint8_t>)>;
int os_random(std::span<std::uint8_t> out);

// ZeroMQ's Z85: four bytes become five printable characters.
// The input length must be a multiple of four.
std::string z85_encode(std::span<const std::uint8_t> bytes);

class InvokeKey {
public:
    static constexpr std::size_t kRandomBytes = 16;
    static platform::Result<InvokeKey> draw(const RandomSource& random = os_random);

    // Constant time in the length of the stored key.
    bool matches(std::string_view candidate) const;
    // For the page script that carries the key; nowhere else.
    const std::string& text() const { return text_; }

private:
    explicit InvokeKey(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace bridge
