#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/video/console_host.h"

namespace pelmorix {

// PC scan codes of the extended keys the terminal can send.
namespace scan {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59;  // F1-F10 are 59-68
constexpr uint8_t kHome = 71;
constexpr uint8_t kUp = 72;
constexpr uint8_t kPgUp = 73;
constexpr uint8_t kLeft = 75;
constexpr uint8_t kRight = 77;
constexpr uint8_t kEnd = 79;
constexpr uint8_t kDown = 80;
constexpr uint8_t kPgDn = 81;
constexpr uint8_t kInsert = 82;
constexpr uint8_t kDelete = 83;
constexpr uint8_t kF11 = 133;
constexpr uint8_t kF12 = 134;
}  // namespace scan

// The keys a terminal names in its terminfo entry.
enum class NamedKey {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kInsert,
  kDelete,
  kBackTab,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};

// A modifier as xterm numbers it in "CSI 1 ; m X": 1 + Shift(1) + Alt(2) + Ctrl(4).
enum Modifier : uint8_t { kNoModifier = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// The PC key for a named key with modifiers: the Shift, Ctrl or Alt code where the
// PC keyboard has one (Ctrl before Alt before Shift), else the plain key.
KeyStroke PcKey(NamedKey key, uint8_t modifiers = kNoModifier);
// The PC key for Alt with a letter or digit; nullopt for other characters.
std::optional<KeyStroke> AltKey(uint8_t ch);

// One sequence of a terminal's terminfo entry and the key it stands for.
struct KeySequence {
  std::string bytes;
  NamedKey key;
};

// The terminfo capability that names each key, for the adapter to look up.
struct KeyCapability {
  const char* name;
  NamedKey key;
};
extern const std::array<KeyCapability, 23> kKeyCapabilities;

// Turns the bytes a terminal sends for typing into PC keystrokes. Pure logic: the
// caller reads the bytes, feeds them in and tells it when a short wait passed with
// nothing more (so that Esc alone can be told from the start of a sequence).
//
// Every byte ends either in a key or dropped: escape sequences that are not known
// are swallowed whole, broken UTF-8 and characters without a code-page-437 byte
// are dropped. Ctrl-C comes out as the key 3; the caller treats it as Ctrl-Break.
class KeyDecoder {
 public:
  // terminal_keys: the sequences of the terminal in use, from its terminfo entry;
  // they take precedence over the built-in xterm, rxvt and Linux console forms.
  // single_byte: the typed bytes are not UTF-8 but one byte per character in the
  // locale's encoding; each byte of 128 and above is then given its Unicode
  // character (0 for none).
  explicit KeyDecoder(std::vector<KeySequence> terminal_keys = {},
                      const std::array<char32_t, 128>* single_byte = nullptr);

  // Decodes what it can of the bytes so far, appending keys to out.
  void Feed(std::string_view bytes, std::vector<KeyStroke>& out);
  // Whether bytes are held for the rest of a sequence or character.
  bool Pending() const { return !held_.empty(); }
  // Whether what is held is surely the start of something longer: ESC [, ESC O,
  // or the first bytes of a UTF-8 character. The caller waits longer for the rest
  // of those than for what may be a lone Esc.
  bool SequenceBegun() const;
  // The wait passed with nothing more: a lone Esc becomes Esc, Esc and a letter or
  // digit the Alt key, anything else held is dropped.
  void Timeout(std::vector<KeyStroke>& out);
  void Reset() { held_.clear(); }

 private:
  // Result of looking at the front of the held bytes: bytes used (0: wait for more).
  struct Step {
    std::size_t used = 0;
    std::optional<KeyStroke> key;
  };
  Step DecodeFront(std::string_view s) const;
  Step DecodeEscape(std::string_view s) const;
  Step DecodeCsi(std::string_view s) const;
  Step DecodeSs3(std::string_view s) const;
  Step DecodeString(std::string_view s) const;
  Step DecodeUtf8(std::string_view s) const;

  std::vector<KeySequence> terminal_keys_;
  std::optional<std::array<char32_t, 128>> single_byte_;
  std::string held_;
};

}  // namespace pelmorix
