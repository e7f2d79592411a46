#pragma once
// HTTP-style header list as the bridge sees it: names compare without regard
// to case, order and duplicates are kept as received.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bridge {

class Headers {
public:
    using Entry = std::pair<std::string, std::string>;

    Headers() = default;
    Headers(std::initializer_list<Entry> entries) : entries_(entries) {}

    void add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }
    // Replaces every entry of that name with one.
    void set(std::string_view name, std::string value);
    // The first value of that name.
    std::optional<std::string_view> get(std::string_view name) const;
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

bool equal_ignoring_case(std::string_view a, std::string_view b);

// Visible ASCII, space and tab: what a header value may hold to be read as text.
bool is_visible_ascii(std::string_view value);
// An HTTP token (RFC 9110 tchar), not empty.
bool is_header_name(std::string_view name);
// No control characters other than tab, no DEL; bytes from 0x80 up are allowed.
bool is_header_value(std::string_view value);

// Decimal unsigned 32-bit number with an optional leading "+".
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace bridge
