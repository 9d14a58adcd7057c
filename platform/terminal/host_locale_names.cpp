/*
 * Takes the codeset from the current locale and, where characters are single bytes, decodes the
 * upper 128 one by one.
 */
#include "platform/terminal/host_locale_names.h"

#include <langinfo.h>

#include <array>
#include <cstdlib>
#include <cwchar>

#include "platform/terminal/charset_tier.h"

namespace pelmorix {

NameEncoding HostLocaleNames() {
  const char* codeset = nl_langinfo(CODESET);
  if (MB_CUR_MAX != 1) return ChooseNameEncoding(codeset, nullptr);
  std::array<char32_t, 128> single_byte{};
  for (int b = 0x80; b < 0x100; ++b) {
    char byte = static_cast<char>(b);
    wchar_t wide = 0;
    std::mbstate_t state{};
    // A byte that the locale cannot decode keeps 0 in its slot.
    if (std::mbrtowc(&wide, &byte, 1, &state) == 1) single_byte[b - 0x80] = wide;
  }
  return ChooseNameEncoding(codeset, &single_byte);
}

}  // namespace pelmorix
