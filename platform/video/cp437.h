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

// The glyphs the programs draw by name, as their code page 437 bytes.
namespace glyphs {
constexpr uint8_t kLightShade = 0xB0;
// Frames: single line, then double line.
constexpr uint8_t kSingleHorizontal = 0xC4;
constexpr uint8_t kSingleVertical = 0xB3;
constexpr uint8_t kSingleTopLeft = 0xDA;
constexpr uint8_t kSingleTopRight = 0xBF;
constexpr uint8_t kSingleBottomRight = 0xD9;
constexpr uint8_t kSingleBottomLeft = 0xC0;
constexpr uint8_t kDoubleHorizontal = 0xCD;
constexpr uint8_t kDoubleVertical = 0xBA;
constexpr uint8_t kDoubleTopLeft = 0xC9;
constexpr uint8_t kDoubleTopRight = 0xBB;
constexpr uint8_t kDoubleBottomRight = 0xBC;
constexpr uint8_t kDoubleBottomLeft = 0xC8;
}  // namespace glyphs

}  // namespace pelmorix
