/*
 * Parses the terminal's line-drawing pairs into a map once, then settles each of the 256 byte
 * values by the first source that has it, so no entry stays empty.
 */
#include "platform/terminal/ascii_glyphs.h"

#include <cstdint>
#include <map>

#include "platform/video/cp437.h"

namespace pelmorix {

GlyphTable AsciiGlyphs(const AsciiGlyphSources& sources) {
  std::map<char, char> line_drawing;
  std::string_view pairs = sources.line_drawing;
  // An odd character at the end is dropped: "qqx" maps q to q and ignores x. A repeated code keeps
  // its last character.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) line_drawing[pairs[i]] = pairs[i + 1];
  GlyphTable glyphs;
  for (int b = 0; b < 256; ++b) {
    GlyphCode& glyph = glyphs[b];
    auto byte = static_cast<uint8_t>(b);
    char32_t code_point = Cp437ToUnicode(byte);
    if (code_point < 0x80) {
      glyph.bytes = std::string(1, static_cast<char>(code_point));
      continue;
    }
    // Calling an unset std::function would throw, so it counts as a locale without the character.
    std::string encoded = sources.locale_bytes ? sources.locale_bytes(code_point) : std::string();
    auto found = line_drawing.find(LineDrawingCode(byte));
    if (!encoded.empty()) {
      glyph.bytes = encoded;
    } else if (LineDrawingCode(byte) != 0 && found != line_drawing.end()) {
      glyph.bytes = std::string(1, found->second);
      // Marked because the byte shows the frame only while the line-drawing set is on.
      glyph.line_drawing = true;
    } else {
      glyph.bytes = std::string(1, AsciiFallback(byte));
    }
  }
  return glyphs;
}

}  // namespace pelmorix
