#pragma once

#include <array>
#include <string>
#include <string_view>

namespace pelmorix {

// How a DOS name or command line (code page 437 bytes, as typed and as stored)
// is spelled on the host, whose names and arguments are in the locale's
// encoding, and back. This is the one place where text crosses between the two:
// the drives' name resolution and current directory texts, the programs and
// arguments of a child, and the environment go through it.
//
// Host names are bytes that need not be text in the locale at all (a Latin-1
// name in a UTF-8 locale), or text with characters code page 437 has no glyph
// for. Those bytes come to DOS escaped as `%` and two upper-case hex digits,
// and go back to the host as the byte itself, so that a directory made current
// and read back is always the same directory:
//   - ToHost turns `%HH` into the byte HH where HH is 80 to FF, or 25 (the `%`
//     itself); any other `%` stays as it is, so "100%" and "a%20b" are plain names;
//   - ToDos escapes every host byte that is not the exact encoding of a code-page
//     -437 character, and a `%` that is followed by two hex digits of those values.
// So ToHost(ToDos(host)) == host for every host name. A name typed in DOS comes
// back as typed, unless it holds the escapes themselves or characters the
// locale lacks (below).
class NameEncoding {
 public:
  // Bytes as they are, both ways, with no escapes: an IBM437 (CP437) locale, and
  // code whose names are ASCII.
  static NameEncoding Unchanged();
  // UTF-8, the encoding of nearly every locale; also taken for locales of plain
  // ASCII (C, POSIX) and for multi-byte locales other than UTF-8.
  static NameEncoding Utf8();
  // A locale of one byte a character (ISO-8859-1, KOI8-R...): the Unicode
  // character of each byte from 128 up, 0 where the byte is none. A code-page-437
  // character the locale lacks goes to the host as UTF-8.
  static NameEncoding SingleByte(const std::array<char32_t, 128>& characters);

  std::string ToHost(std::string_view dos) const;
  std::string ToDos(std::string_view host) const;

 private:
  NameEncoding() = default;

  bool unchanged_ = false;
  // The host bytes of each code-page-437 byte from 128 up.
  std::array<std::string, 128> host_bytes_{};
  // The Unicode character of each host byte from 128 up in a single-byte locale;
  // all 0 for UTF-8.
  std::array<char32_t, 128> single_byte_{};
  bool single_byte_locale_ = false;
};

}  // namespace pelmorix
