// Host names come back to DOS from outside (a directory listing, the current
// directory, the environment): any bytes become a code-page-437 text that goes
// back to exactly those bytes, in a UTF-8 and in a single-byte locale, and what
// is typed in DOS reaches the host without a NUL or a separator made up.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/dos/name_encoding.h"

namespace {

// ISO-8859-1 without its C1 controls, as such locales give it.
pelmorix::NameEncoding Latin1() {
  std::array<char32_t, 128> characters{};
  for (int b = 0xA0; b < 0x100; ++b) characters[b - 0x80] = static_cast<char32_t>(b);
  return pelmorix::NameEncoding::SingleByte(characters);
}

std::size_t Count(std::string_view text, char c) {
  std::size_t n = 0;
  for (char x : text) n += x == c;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const pelmorix::NameEncoding kEncodings[] = {pelmorix::NameEncoding::Utf8(), Latin1()};
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const pelmorix::NameEncoding& names : kEncodings) {
    if (names.ToHost(names.ToDos(bytes)) != bytes) std::abort();
    std::string host = names.ToHost(bytes);
    for (char c : {'\0', '/', '\\'})
      if (Count(host, c) != Count(bytes, c)) std::abort();
  }
  return 0;
}
