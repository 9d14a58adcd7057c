#pragma once

#include <cstdint>

#include "screen/toolkit.h"

namespace pelmorix {

// The result of a menu loop that has none yet.
constexpr int16_t kNoResult = 99;

// Adds a hot letter; letters past the capacity are dropped.
inline void AddLetter(HotLetterString& letters, uint8_t ch) {
  if (letters.length < HotLetterString::kCapacity)
    letters.chars[letters.length++] = static_cast<char>(ch);
}

// Acts on one key of a bar menu or a line chooser: moves the current index n over
// 0..last (wrapping at both ends) or sets the result. The key is already in upper
// case. When several hot letters match, the last one wins.
inline void MenuKey(uint8_t key, int16_t last, const HotLetterString& hot_letters, int16_t& n,
                    int16_t& result) {
  switch (key) {
    case keys::kEsc:
      result = kMenuEscape;
      break;
    case keys::kLeft:
    case keys::kUp:
    case keys::kShiftTab:
      n = n > 0 ? n - 1 : last;
      break;
    case keys::kHome:
    case keys::kPgUp:
      n = 0;
      break;
    case keys::kRight:
    case keys::kDown:
    case keys::kTab:
      n = n < last ? n + 1 : 0;
      break;
    case keys::kEnd:
    case keys::kPgDn:
      n = last;
      break;
    case keys::kEnter:
      result = n;
      break;
    case keys::kF1:
      result = kMenuHelp;
      break;
    default: {
      std::string_view letters = hot_letters.View();
      for (std::size_t i = 0; i < letters.size(); ++i)
        if (static_cast<uint8_t>(letters[i]) == key) result = static_cast<int16_t>(i);
      break;
    }
  }
}

// Whether a menu loop has its result: an index up to last, Esc or F1.
inline bool MenuDone(int16_t result, int16_t last) {
  return (result >= kMenuEscape && result <= last) || result == kMenuHelp;
}

}  // namespace pelmorix
