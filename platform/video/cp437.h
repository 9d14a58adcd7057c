#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelmorix {

// Code page 437, the PC's character set, and its Unicode glyphs.
char32_t Cp437ToUnicode(uint8_t byte);
// The byte of a printable character (32 and above); nullopt when it has none.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);
void AppendUtf8(std::string& out, char32_t code_point);
std::string Cp437ToUtf8(std::string_view cp437);
// Characters without a code-page-437 byte, control characters and broken UTF-8 are dropped.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace pelmorix
