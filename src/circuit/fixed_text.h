// A length-counted text of fixed capacity, for the engine's lines and
// messages: nothing is allocated, and a longer text is cut to the capacity.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

template <std::size_t CAPACITY>
struct FixedText {
    std::array<char, CAPACITY> chars{};
    int16_t length = 0;
};

template <std::size_t CAPACITY>
std::string_view TextView(const FixedText<CAPACITY>& text) {
    return std::string_view(text.chars.data(), static_cast<std::size_t>(text.length));
}

template <std::size_t CAPACITY>
void AssignText(FixedText<CAPACITY>& text, std::string_view value) {
    const std::size_t n = std::min(value.size(), CAPACITY);
    std::copy_n(value.data(), n, text.chars.data());
    text.length = static_cast<int16_t>(n);
}

template <std::size_t CAPACITY>
void AppendText(FixedText<CAPACITY>& text, std::string_view value) {
    const std::size_t room = CAPACITY - static_cast<std::size_t>(text.length);
    const std::size_t n = std::min(value.size(), room);
    std::copy_n(value.data(), n, text.chars.data() + text.length);
    text.length = static_cast<int16_t>(text.length + n);
}
