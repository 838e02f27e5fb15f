// UTF-8 helpers for the engine's text: reading code points and dropping the last
// character. Malformed bytes are read as one replacement character each, so text from
// outside never stops a label or a text field. Internal to the engine.
#pragma once

#include <cstdint>
#include <string>

namespace eng::utf8 {

constexpr uint32_t kReplacement = 0xFFFD;

// Reads the code point starting at `at` and moves `at` past it.
uint32_t Next(const std::string& text, std::size_t& at);

// Removes the last character (all of its bytes); nothing when empty.
void PopBack(std::string& text);

}  // namespace eng::utf8
