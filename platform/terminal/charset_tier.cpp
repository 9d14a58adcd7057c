#include "platform/terminal/charset_tier.h"

#include <algorithm>
#include <string>

#include "platform/terminal/ansi_bbs_terminal.h"
#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Control bytes with a meaning to terminals: ENQ (the answerback comes back as
// typed keys), BEL, BS, HT, LF, VT, FF (clears the screen of an ANSI-BBS
// client), CR, SO, SI, DC1 and DC3 (flow control), CAN, SUB, Esc.
bool ActedOn(uint8_t byte) {
  static constexpr uint8_t kActed[] = {5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 24, 26, 27};
  return std::find(std::begin(kActed), std::end(kActed), byte) != std::end(kActed);
}

}  // namespace

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool CodesetIsUtf8(const char* codeset) {
  if (codeset == nullptr) return false;
  std::string name = Lower(codeset);
  return name == "utf-8" || name == "utf8";
}

bool Cp437TerminalType(std::string_view term) {
  std::string name = Lower(term);
  // FreeBSD's console in its Latin-1 and KOI8-R variants is not CP437.
  for (std::string_view other : {"cons25l1", "cons25-iso8859", "cons25r", "cons25-koi8-r"})
    if (StartsWith(name, other)) return false;
  // SyncTERM and the ANSI-BBS type.
  if (AnsiBbsTerminalType(name)) return true;
  // Exact names: the PC's ANSI terminal, the short names of ANSI.SYS and
  // NANSI.SYS, ANSI.SYS on OS/2, FreeBSD's console by its other names, the BSD/OS
  // console.
  for (std::string_view exact : {"ansi", "ansis", "ansis-mono", "ansiw", "ansisysk", "nansisys",
                                 "ansi-emx", "pc3", "ibmpc3"})
    if (name == exact) return true;
  // Families: PC terminal programs, DOS's ANSI.SYS and NANSI.SYS, FreeBSD's and
  // SCO's consoles, BSD/OS's PC console.
  for (std::string_view family :
       {"pcansi", "ansi.sys", "nansi.sys", "cons25", "ansi80x25", "scoansi", "bsdos-pc"})
    if (StartsWith(name, family)) return true;
  return false;
}

CharsetTier ChooseCharsetTier(const CharsetSources& sources) {
  if (sources.setting != nullptr) {
    std::string setting = Lower(sources.setting);
    if (setting == "cp437") return CharsetTier::kCp437;
    if (setting == "utf-8" || setting == "utf8") return CharsetTier::kUtf8;
    if (setting == "ascii") return CharsetTier::kAscii;
  }
  if (sources.term != nullptr && Cp437TerminalType(sources.term)) return CharsetTier::kCp437;
  if (CodesetIsUtf8(sources.codeset)) return CharsetTier::kUtf8;
  std::string codeset = Lower(sources.codeset != nullptr ? sources.codeset : "");
  if (codeset == "ibm437" || codeset == "cp437" || codeset == "ibm-437") return CharsetTier::kCp437;
  return CharsetTier::kAscii;
}

NameEncoding ChooseNameEncoding(const char* codeset, const std::array<char32_t, 128>* single_byte) {
  std::string name = Lower(codeset != nullptr ? codeset : "");
  if (name == "ibm437" || name == "cp437" || name == "ibm-437") return NameEncoding::Unchanged();
  if (CodesetIsUtf8(codeset) || single_byte == nullptr) return NameEncoding::Utf8();
  // The C locale has no characters from 128 up.
  bool any =
      std::any_of(single_byte->begin(), single_byte->end(), [](char32_t c) { return c != 0; });
  return any ? NameEncoding::SingleByte(*single_byte) : NameEncoding::Utf8();
}

GlyphTable Cp437Glyphs() {
  GlyphTable glyphs;
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<uint8_t>(b);
    GlyphCode& glyph = glyphs[b];
    if (byte == 0) {
      glyph.bytes = std::string(1, ' ');
    } else if (byte < 0x20 && ActedOn(byte)) {
      glyph.bytes = std::string(1, AsciiFallback(byte));
    } else {
      glyph.bytes = std::string(1, static_cast<char>(byte));
      glyph.may_not_advance = byte < 0x20 || byte == 0x7F;
    }
  }
  return glyphs;
}

std::array<char32_t, 128> Cp437TypedBytes() {
  std::array<char32_t, 128> characters{};
  for (int b = 0x80; b < 0x100; ++b) characters[b - 0x80] = Cp437ToUnicode(static_cast<uint8_t>(b));
  return characters;
}

}  // namespace pelmorix
