/*
 * Stores header entries and checks header names, values and numbers byte by byte. Headers keeps
 * its entries in a vector in the order they were added. set and get find names through
 * equal_ignoring_case, which folds only ASCII letters, so bytes outside A-Z and a-z must match
 * exactly.
 */
#include "bridge/headers.h"

#include <algorithm>
#include <cstdint>

namespace bridge {

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

void Headers::set(std::string_view name, std::string value) {
    // Every matching entry is removed before the new one is appended, so a header that is set
    // moves to the end of the list: [A, b, C] after set("B", v) becomes [A, C, B].
    std::erase_if(entries_, [&](const Entry& e) { return equal_ignoring_case(e.first, name); });
    entries_.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string_view> Headers::get(std::string_view name) const {
    // This is a linear scan, so with duplicate names the earliest entry wins.
    for (const auto& [n, v] : entries_)
        if (equal_ignoring_case(n, name)) return std::string_view(v);
    return std::nullopt;
}

bool is_visible_ascii(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        return (c >= 0x20 && c < 0x7f) || c == '\t';
    });
}

bool is_header_name(std::string_view name) {
    static constexpr std::string_view kTokenPunctuation = "!#$%&'*+-.^_`|~";
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               kTokenPunctuation.find(c) != std::string_view::npos;
    });
}

bool is_header_value(std::string_view value) {
    return std::all_of(value.begin(), value.end(), [](char ch) {
        auto c = static_cast<unsigned char>(ch);
        // Unlike is_visible_ascii, bytes from 0x80 up pass here, so UTF-8 text is a valid header
        // value but not visible ASCII.
        return c == '\t' || (c >= 0x20 && c != 0x7f);
    });
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    // A lone "+" is stripped here and then fails as empty text. Leading zeros are accepted, so
    // "007" gives 7.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // The check runs after every digit, while the value still fits in 64 bits. "4294967295"
        // passes, and "4294967296" fails on its last digit.
        if (value > UINT32_MAX) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace bridge
