#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmorix {

// A string as the data files hold it: a length byte followed by a fixed number of
// character bytes (code page 437). A field of capacity c takes c + 1 bytes; the
// bytes after the text are not significant. Assigning a longer text keeps the
// first c characters. A length byte above the capacity (a damaged file) reads as
// the whole capacity, never beyond it.
template <std::size_t Capacity>
struct ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255);
  static constexpr std::size_t kCapacity = Capacity;

  uint8_t length = 0;
  char chars[Capacity] = {};

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: used like a string

  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), Capacity));
    std::copy_n(text.data(), length, chars);
  }
  std::string_view View() const {
    return std::string_view(chars, std::min<std::size_t>(length, Capacity));
  }
  std::string Str() const { return std::string(View()); }
  std::size_t Length() const { return View().size(); }
  bool Empty() const { return Length() == 0; }
};

}  // namespace pelmorix
