// Any byte sequence on the keyboard is a key or dropped: the decoder never crashes,
// never holds bytes past the Esc wait and never gives a key that is neither a
// character nor an extended key.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/charset_tier.h"
#include "platform/terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is cut into reads, where the wait runs out
  // and whether the typed bytes are UTF-8 or CP437.
  uint8_t plan = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::array<char32_t, 128> cp437 = pelmorix::Cp437TypedBytes();
  pelmorix::KeyDecoder decoder(
      {{"\x1b[7~", pelmorix::NamedKey::kHome}, {"\x1bOw", pelmorix::NamedKey::kF1}},
      plan & 0x40 ? &cp437 : nullptr);
  std::vector<pelmorix::KeyStroke> keys;
  std::size_t chunk = 1 + (plan & 7);
  for (std::size_t at = 0; at < rest.size(); at += chunk) {
    decoder.Feed(rest.substr(at, chunk), keys);
    if (plan & 0x80 && (at / chunk) % 3 == 0) decoder.Timeout(keys);
  }
  decoder.Timeout(keys);
  if (decoder.Pending()) std::abort();
  for (const pelmorix::KeyStroke& key : keys)
    if ((key.ch == 0) == (key.scan == 0)) std::abort();
  return 0;
}
