#include "platform/dos/name_encoding.h"

#include <cstdint>
#include <optional>

#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

constexpr char kEscape = '%';

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of an escape at `at` ("%E9", "%25"), or nothing where there is none.
// Only the values ToDos ever escapes count: any other `%` is a plain character.
std::optional<uint8_t> EscapeAt(std::string_view text, std::size_t at) {
  if (at + 2 >= text.size() || text[at] != kEscape) return std::nullopt;
  int high = HexValue(text[at + 1]);
  int low = HexValue(text[at + 2]);
  if (high < 0 || low < 0) return std::nullopt;
  auto byte = static_cast<uint8_t>(high * 16 + low);
  if (byte < 0x80 && byte != static_cast<uint8_t>(kEscape)) return std::nullopt;
  return byte;
}

void AppendEscape(std::string& out, uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kEscape;
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The character a UTF-8 sequence starting at `at` would be and its length; the
// caller checks it by encoding it again, which refuses overlong and cut forms.
std::pair<char32_t, std::size_t> Utf8At(std::string_view text, std::size_t at) {
  auto lead = static_cast<uint8_t>(text[at]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size()) return {0, 1};
  char32_t c = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    auto next = static_cast<uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {0, 1};
    c = (c << 6) | (next & 0x3F);
  }
  return {c, length};
}

}  // namespace

NameEncoding NameEncoding::Unchanged() {
  NameEncoding encoding;
  encoding.unchanged_ = true;
  return encoding;
}

NameEncoding NameEncoding::Utf8() {
  NameEncoding encoding;
  for (int b = 0x80; b < 0x100; ++b)
    AppendUtf8(encoding.host_bytes_[b - 0x80], Cp437ToUnicode(static_cast<uint8_t>(b)));
  return encoding;
}

NameEncoding NameEncoding::SingleByte(const std::array<char32_t, 128>& characters) {
  NameEncoding encoding;
  encoding.single_byte_ = characters;
  encoding.single_byte_locale_ = true;
  for (int b = 0x80; b < 0x100; ++b) {
    char32_t wanted = Cp437ToUnicode(static_cast<uint8_t>(b));
    std::string& bytes = encoding.host_bytes_[b - 0x80];
    for (int h = 0x80; h < 0x100 && bytes.empty(); ++h)
      if (characters[h - 0x80] == wanted) bytes.assign(1, static_cast<char>(h));
    if (bytes.empty()) AppendUtf8(bytes, wanted);
  }
  return encoding;
}

std::string NameEncoding::ToHost(std::string_view dos) const {
  if (unchanged_) return std::string(dos);
  std::string host;
  host.reserve(dos.size());
  for (std::size_t i = 0; i < dos.size(); ++i) {
    auto byte = static_cast<uint8_t>(dos[i]);
    if (std::optional<uint8_t> escaped = EscapeAt(dos, i)) {
      host += static_cast<char>(*escaped);
      i += 2;
    } else if (byte < 0x80) {
      host += dos[i];
    } else {
      host += host_bytes_[byte - 0x80];
    }
  }
  return host;
}

std::string NameEncoding::ToDos(std::string_view host) const {
  if (unchanged_) return std::string(host);
  std::string dos;
  dos.reserve(host.size());
  for (std::size_t i = 0; i < host.size();) {
    auto byte = static_cast<uint8_t>(host[i]);
    if (byte < 0x80) {
      // A `%` that ToHost would take for an escape is escaped itself.
      if (EscapeAt(host, i)) {
        AppendEscape(dos, byte);
      } else {
        dos += host[i];
      }
      ++i;
      continue;
    }
    auto [character, length] = single_byte_locale_
                                   ? std::pair{single_byte_[byte - 0x80], std::size_t{1}}
                                   : Utf8At(host, i);
    std::optional<uint8_t> glyph = UnicodeToCp437(character);
    // Taken only where the glyph goes back to exactly these bytes.
    if (glyph && *glyph >= 0x80 && host_bytes_[*glyph - 0x80] == host.substr(i, length)) {
      dos += static_cast<char>(*glyph);
      i += length;
    } else {
      AppendEscape(dos, byte);
      ++i;
    }
  }
  return dos;
}

}  // namespace pelmorix
