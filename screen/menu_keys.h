#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "screen/toolkit.h"

namespace pelmorix {

// Adds a hot letter; letters past the capacity are dropped.
inline void AddLetter(HotLetterString& letters, uint8_t ch) {
  if (letters.length < HotLetterString::kCapacity)
    letters.chars[letters.length++] = static_cast<char>(ch);
}

// What one key does in a bar menu or a line chooser: the index it moves to, and
// the result when it ends the loop (an index up to last, Esc or F1).
struct MenuKeyResult {
  int16_t current;
  std::optional<int16_t> result;
};

// Acts on one key with the current index n over 0..last, moving it (wrapping at
// both ends) or ending the loop. The key is already in upper case. When several
// hot letters match, the last one wins; a result past last ends nothing.
inline MenuKeyResult MenuKey(uint8_t key, int16_t last, const HotLetterString& hot_letters,
                             int16_t n) {
  auto ends = [last](int16_t result) {
    bool ends_loop = (result >= kMenuEscape && result <= last) || result == kMenuHelp;
    return ends_loop ? std::optional<int16_t>(result) : std::optional<int16_t>();
  };
  switch (key) {
    case keys::kEsc:
      return {n, kMenuEscape};
    case keys::kLeft:
    case keys::kUp:
    case keys::kShiftTab:
      return {static_cast<int16_t>(n > 0 ? n - 1 : last), std::nullopt};
    case keys::kHome:
    case keys::kPgUp:
      return {0, std::nullopt};
    case keys::kRight:
    case keys::kDown:
    case keys::kTab:
      return {static_cast<int16_t>(n < last ? n + 1 : 0), std::nullopt};
    case keys::kEnd:
    case keys::kPgDn:
      return {last, std::nullopt};
    case keys::kEnter:
      return {n, ends(n)};
    case keys::kF1:
      return {n, kMenuHelp};
    default: {
      std::string_view letters = hot_letters.View();
      for (std::size_t i = letters.size(); i-- > 0;)
        if (static_cast<uint8_t>(letters[i]) == key) return {n, ends(static_cast<int16_t>(i))};
      return {n, std::nullopt};
    }
  }
}

}  // namespace pelmorix
