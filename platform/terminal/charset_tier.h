#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/dos/name_encoding.h"
#include "platform/terminal/terminal_look.h"

namespace pelmorix {

// The character set the page goes out in, and the keys typed come in.
enum class CharsetTier {
  kUtf8,   // every glyph as its Unicode character
  kCp437,  // every glyph as its own byte: PC consoles and ANSI-BBS clients
  kAscii,  // line drawing, the locale's own 8-bit characters, ASCII stand-ins
};

// What the tier is chosen from.
struct CharsetSources {
  const char* setting = nullptr;  // PELMORIX_CHARSET: cp437, utf-8 or ascii (any case)
  const char* term = nullptr;     // TERM
  const char* codeset = nullptr;  // the locale's codeset, as nl_langinfo gives it
};

// The setting when it names a tier; else CP437 for the terminal types whose
// character set is CP437 whatever the locale says; else by the locale: UTF-8,
// IBM437 or CP437, and anything else the ASCII tier.
CharsetTier ChooseCharsetTier(const CharsetSources& sources);

// The text with its ASCII capitals as small letters and every other byte as it
// is, whatever the locale: for the names of settings, terminal types and codesets.
std::string Lower(std::string_view text);

// Whether the locale's codeset (as nl_langinfo gives it) is UTF-8: utf-8 or utf8
// in any case; false for nullptr.
bool CodesetIsUtf8(const char* codeset);

// Whether a terminal type is a PC console or an ANSI-BBS client, whose
// character set is CP437.
bool Cp437TerminalType(std::string_view term);

// How names and command lines are spelled on the host, from the locale (the
// tier does not count: a CP437 terminal's keys still name the locale's files):
// IBM437 or CP437 bytes as they are; a locale of one byte a character through
// its characters (single_byte, from 128 up; null for a multi-byte locale);
// UTF-8 for UTF-8, for plain ASCII (C, POSIX: a character typed beyond ASCII
// can have no other spelling) and for other multi-byte locales.
NameEncoding ChooseNameEncoding(const char* codeset, const std::array<char32_t, 128>* single_byte);

// Every glyph as its CP437 byte. Control bytes that terminals act on (bell,
// backspace, line ends, form feed, shifts, Esc, the answerback and flow-control
// bytes) go as their ASCII stand-ins instead; the other control bytes go as
// they are, but a terminal that does not show them may not advance, so they are
// marked for the writer to place the cursor again after them.
GlyphTable Cp437Glyphs();

// The Unicode character of each typed byte from 128 up, for the key decoder:
// on a CP437 terminal a typed byte is its CP437 character.
std::array<char32_t, 128> Cp437TypedBytes();

}  // namespace pelmorix
