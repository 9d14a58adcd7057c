#include "platform/terminal/key_decoder.h"

#include <algorithm>

#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

constexpr char kEsc = 0x1B;
// Sequences longer than these are no key of any terminal; they are dropped so that
// a stream of garbage cannot hold the keyboard back.
constexpr std::size_t kMaxCsi = 32;
constexpr std::size_t kMaxString = 512;

struct PcCodes {
  uint8_t plain, shift, ctrl, alt;  // 0: the PC has no such combination
};

// Indexed by NamedKey. Shift with a cursor key gives the plain key on the PC.
constexpr PcCodes kPcCodes[] = {
    {72, 0, 141, 152},     // Up
    {80, 0, 145, 154},     // Down
    {75, 0, 115, 155},     // Left
    {77, 0, 116, 157},     // Right
    {71, 0, 119, 151},     // Home
    {79, 0, 117, 159},     // End
    {73, 0, 132, 153},     // PgUp
    {81, 0, 118, 161},     // PgDn
    {82, 0, 146, 162},     // Insert
    {83, 0, 147, 163},     // Delete
    {15, 0, 0, 0},         // Shift-Tab
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
};

NamedKey FKey(int index) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::kF1) + index);
}

// The key of "CSI n ~" (and rxvt's ^ $ @ forms) by its number n.
std::optional<std::pair<NamedKey, uint8_t>> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return std::pair{NamedKey::kHome, kNoModifier};
    case 2:
      return std::pair{NamedKey::kInsert, kNoModifier};
    case 3:
      return std::pair{NamedKey::kDelete, kNoModifier};
    case 4:
    case 8:
      return std::pair{NamedKey::kEnd, kNoModifier};
    case 5:
      return std::pair{NamedKey::kPgUp, kNoModifier};
    case 6:
      return std::pair{NamedKey::kPgDn, kNoModifier};
    case 23:
      return std::pair{NamedKey::kF11, kNoModifier};
    case 24:
      return std::pair{NamedKey::kF12, kNoModifier};
    // rxvt sends Shift-F3 .. Shift-F10 as its F13 .. F20.
    case 25:
    case 26:
      return std::pair{FKey(n - 23), kShift};
    case 28:
    case 29:
      return std::pair{FKey(n - 24), kShift};
    case 31:
    case 32:
    case 33:
    case 34:
      return std::pair{FKey(n - 25), kShift};
    default:
      break;
  }
  if (n >= 11 && n <= 15) return std::pair{FKey(n - 11), kNoModifier};
  if (n >= 17 && n <= 21) return std::pair{FKey(n - 12), kNoModifier};
  return std::nullopt;
}

// The final letter of "CSI 1 ; m X" and "SS3 X".
std::optional<NamedKey> LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A':
      return NamedKey::kUp;
    case 'B':
      return NamedKey::kDown;
    case 'C':
      return NamedKey::kRight;
    case 'D':
      return NamedKey::kLeft;
    case 'H':
      return NamedKey::kHome;
    case 'F':
      return NamedKey::kEnd;
    case 'P':
      return NamedKey::kF1;
    case 'Q':
      return NamedKey::kF2;
    case 'R':
      return NamedKey::kF3;
    case 'S':
      return NamedKey::kF4;
    default:
      return std::nullopt;
  }
}

// rxvt's lower-case arrow finals: Shift after CSI, Ctrl after SS3.
std::optional<NamedKey> RxvtArrow(char final_byte) {
  switch (final_byte) {
    case 'a':
      return NamedKey::kUp;
    case 'b':
      return NamedKey::kDown;
    case 'c':
      return NamedKey::kRight;
    case 'd':
      return NamedKey::kLeft;
    default:
      return std::nullopt;
  }
}

// xterm's modifier parameter: 1 + a bit set (Shift 1, Alt 2, Ctrl 4; Meta 8 as Alt).
uint8_t ModifierBits(int parameter) {
  if (parameter < 2) return kNoModifier;
  int bits = parameter - 1;
  uint8_t modifiers = bits & 7;
  if (bits & 8) modifiers |= kAlt;
  return modifiers;
}

bool IsControl(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

}  // namespace

const std::array<KeyCapability, 23> kKeyCapabilities = {{
    {"kcuu1", NamedKey::kUp},     {"kcud1", NamedKey::kDown},   {"kcub1", NamedKey::kLeft},
    {"kcuf1", NamedKey::kRight},  {"khome", NamedKey::kHome},   {"kend", NamedKey::kEnd},
    {"kpp", NamedKey::kPgUp},     {"knp", NamedKey::kPgDn},     {"kich1", NamedKey::kInsert},
    {"kdch1", NamedKey::kDelete}, {"kcbt", NamedKey::kBackTab}, {"kf1", NamedKey::kF1},
    {"kf2", NamedKey::kF2},       {"kf3", NamedKey::kF3},       {"kf4", NamedKey::kF4},
    {"kf5", NamedKey::kF5},       {"kf6", NamedKey::kF6},       {"kf7", NamedKey::kF7},
    {"kf8", NamedKey::kF8},       {"kf9", NamedKey::kF9},       {"kf10", NamedKey::kF10},
    {"kf11", NamedKey::kF11},     {"kf12", NamedKey::kF12},
}};

KeyStroke PcKey(NamedKey key, uint8_t modifiers) {
  const PcCodes& codes = kPcCodes[static_cast<int>(key)];
  uint8_t code = 0;
  if (modifiers & kCtrl)
    code = codes.ctrl;
  else if (modifiers & kAlt)
    code = codes.alt;
  else if (modifiers & kShift)
    code = codes.shift;
  return KeyStroke{0, code != 0 ? code : codes.plain};
}

std::optional<KeyStroke> AltKey(uint8_t ch) {
  // The PC's Alt codes follow the rows of the keyboard.
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr uint8_t kRowStart[] = {16, 30, 44};
  if (ch >= '1' && ch <= '9') return KeyStroke{0, static_cast<uint8_t>(120 + ch - '1')};
  if (ch == '0') return KeyStroke{0, 129};
  uint8_t upper = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
  for (int row = 0; row < 3; ++row) {
    std::size_t at = kRows[row].find(static_cast<char>(upper));
    if (at != std::string_view::npos)
      return KeyStroke{0, static_cast<uint8_t>(kRowStart[row] + at)};
  }
  return std::nullopt;
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminal_keys,
                       const std::array<char32_t, 128>* single_byte) {
  // Only escape sequences are taken from terminfo; single bytes (Backspace as ^H or
  // ^?) are decoded the same way for every terminal.
  for (KeySequence& entry : terminal_keys)
    if (entry.bytes.size() >= 2 && entry.bytes[0] == kEsc)
      terminal_keys_.push_back(std::move(entry));
  if (single_byte) single_byte_ = *single_byte;
}

void KeyDecoder::Feed(std::string_view bytes, std::vector<KeyStroke>& out) {
  held_.append(bytes);
  std::size_t at = 0;
  while (at < held_.size()) {
    std::string_view rest(held_.data() + at, held_.size() - at);
    Step step = DecodeFront(rest);
    if (step.used == 0) break;
    if (step.key) out.push_back(*step.key);
    at += step.used;
  }
  held_.erase(0, at);
}

bool KeyDecoder::SequenceBegun() const {
  if (held_.size() >= 2 && held_[0] == kEsc) return held_[1] == '[' || held_[1] == 'O';
  return !held_.empty() && !single_byte_ && static_cast<uint8_t>(held_[0]) >= 0xC2;
}

void KeyDecoder::Timeout(std::vector<KeyStroke>& out) {
  if (held_.size() == 1 && held_[0] == kEsc) {
    out.push_back(KeyStroke{27, 0});
  } else if (held_.size() == 2 && held_[0] == kEsc) {
    // Esc O, Esc P, Esc X: the start of a sequence, or Alt with that letter.
    if (auto alt = AltKey(static_cast<uint8_t>(held_[1]))) out.push_back(*alt);
  }
  held_.clear();
}

KeyDecoder::Step KeyDecoder::DecodeFront(std::string_view s) const {
  auto b = static_cast<uint8_t>(s[0]);
  if (b == 0x1B) {
    // The terminal's own sequences first; the longest one that matches wins.
    std::size_t best = 0;
    std::optional<NamedKey> best_key;
    bool may_grow = false;
    for (const KeySequence& entry : terminal_keys_) {
      if (s.starts_with(entry.bytes)) {
        if (entry.bytes.size() > best) {
          best = entry.bytes.size();
          best_key = entry.key;
        }
      } else if (std::string_view(entry.bytes).starts_with(s)) {
        may_grow = true;
      }
    }
    if (may_grow) return {};
    if (best_key) return {best, PcKey(*best_key)};
    return DecodeEscape(s);
  }
  // Return sends CR; LF is Ctrl-J, which the PC gives as 10 and no menu takes.
  if (b == 13) return {1, KeyStroke{13, 0}};
  if (b == 127 || b == 8) return {1, KeyStroke{8, 0}};
  // NUL (Ctrl-Space) is dropped: a 0 byte would read as the start of an extended key.
  if (b == 0) return {1, std::nullopt};
  if (b < 0x80) return {1, KeyStroke{b, 0}};
  if (single_byte_) {
    char32_t c = (*single_byte_)[b - 0x80];
    std::optional<uint8_t> byte = c ? UnicodeToCp437(c) : std::nullopt;
    if (byte) return {1, KeyStroke{*byte, 0}};
    return {1, std::nullopt};
  }
  return DecodeUtf8(s);
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view s) const {
  if (s.size() < 2) return {};
  auto b = static_cast<uint8_t>(s[1]);
  switch (b) {
    case '[':
      return DecodeCsi(s);
    case 'O':
      return DecodeSs3(s);
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      return DecodeString(s);
    default:
      break;
  }
  if (auto alt = AltKey(b)) return {2, alt};
  // The Linux console sends Shift-Tab as Esc Tab.
  if (b == '\t') return {2, PcKey(NamedKey::kBackTab)};
  // Esc before another Esc, a control key or a character beyond ASCII is the Esc
  // key itself; what follows is decoded on its own.
  if (IsControl(b) || b >= 0x80) return {1, KeyStroke{27, 0}};
  return {2, std::nullopt};
}

KeyDecoder::Step KeyDecoder::DecodeCsi(std::string_view s) const {
  if (s.size() < 3) return {};
  if (s[2] == '[') {
    // The Linux console's F1-F5: Esc [ [ A .. E.
    if (s.size() < 4) return {};
    char last = s[3];
    if (IsControl(static_cast<uint8_t>(last))) return {3, std::nullopt};
    if (last >= 'A' && last <= 'E') return {4, PcKey(FKey(last - 'A'))};
    return {4, std::nullopt};
  }
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  std::size_t params_end = i;
  // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
  bool rxvt_dollar = i < s.size() && s[i] == '$' && i > 2;
  if (!rxvt_dollar)
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= s.size()) return s.size() >= kMaxCsi ? Step{s.size(), std::nullopt} : Step{};
  auto final_byte = static_cast<uint8_t>(s[i]);
  // A control byte inside ends the broken sequence; the byte counts on its own.
  if (!rxvt_dollar && (final_byte < 0x40 || final_byte > 0x7E)) return {i, std::nullopt};
  Step unknown{i + 1, std::nullopt};
  if (i >= kMaxCsi || i != params_end) return unknown;

  std::vector<int> params;
  int value = -1;
  for (std::size_t k = 2; k < params_end; ++k) {
    char c = s[k];
    if (c == ';') {
      params.push_back(value);
      value = -1;
    } else if (c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 100000);
    } else {
      return unknown;  // private markers and sub-parameters: no key of ours
    }
  }
  if (params_end > 2) params.push_back(value);
  auto param = [&](std::size_t n, int fallback) {
    return n < params.size() && params[n] >= 0 ? params[n] : fallback;
  };
  if (params.size() > 2) return unknown;

  switch (final_byte) {
    case '~':
    case '^':
    case '$':
    case '@': {
      if (params.empty()) return unknown;
      auto key = TildeKey(param(0, 0));
      if (!key) return unknown;
      uint8_t modifiers = key->second | ModifierBits(param(1, 1));
      if (final_byte == '^') modifiers |= kCtrl;
      if (final_byte == '$') modifiers |= kShift;
      if (final_byte == '@') modifiers |= kCtrl | kShift;
      return {i + 1, PcKey(key->first, modifiers)};
    }
    case 'Z':
      return {i + 1, PcKey(NamedKey::kBackTab)};
    default:
      break;
  }
  if (auto key = LetterKey(static_cast<char>(final_byte))) {
    if (param(0, 1) != 1) return unknown;
    return {i + 1, PcKey(*key, ModifierBits(param(1, 1)))};
  }
  if (auto key = RxvtArrow(static_cast<char>(final_byte)); key && params.empty())
    return {i + 1, PcKey(*key, kShift)};
  return unknown;
}

KeyDecoder::Step KeyDecoder::DecodeSs3(std::string_view s) const {
  // Esc O, optionally a modifier digit (older xterm), then one final byte.
  std::size_t i = 2;
  while (i < s.size() && i < 4 && s[i] >= '0' && s[i] <= '9') ++i;
  if (i >= s.size()) return {};
  auto final_byte = static_cast<uint8_t>(s[i]);
  if (IsControl(final_byte)) {
    // Alt-Shift-O typed just before a control key.
    if (i == 2) return {2, AltKey('O')};
    return {i, std::nullopt};
  }
  uint8_t modifiers = i > 2 ? ModifierBits(s[2] - '0') : uint8_t{kNoModifier};
  if (auto key = LetterKey(static_cast<char>(final_byte))) return {i + 1, PcKey(*key, modifiers)};
  if (auto key = RxvtArrow(static_cast<char>(final_byte))) return {i + 1, PcKey(*key, kCtrl)};
  // The keypad in application mode gives its characters.
  static constexpr std::string_view kKeypad = "*+,-./0123456789";
  if (final_byte == 'M') return {i + 1, KeyStroke{13, 0}};
  if (final_byte == 'X') return {i + 1, KeyStroke{'=', 0}};
  if (final_byte >= 'j' && final_byte <= 'y')
    return {i + 1, KeyStroke{static_cast<uint8_t>(kKeypad[final_byte - 'j']), 0}};
  return {i + 1, std::nullopt};
}

KeyDecoder::Step KeyDecoder::DecodeString(std::string_view s) const {
  // OSC, DCS, SOS, PM, APC: up to BEL or ST (Esc \); another Esc ends it too.
  for (std::size_t i = 2; i < s.size(); ++i) {
    if (s[i] == 7) return {i + 1, std::nullopt};
    if (s[i] == kEsc) {
      if (i + 1 >= s.size()) return {};
      return {s[i + 1] == '\\' ? i + 2 : i, std::nullopt};
    }
    if (i >= kMaxString) return {i, std::nullopt};
  }
  return {};
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(std::string_view s) const {
  auto lead = static_cast<uint8_t>(s[0]);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    return {1, std::nullopt};  // a stray continuation byte or no lead byte at all
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= s.size()) return {};
    auto next = static_cast<uint8_t>(s[k]);
    if ((next & 0xC0) != 0x80) return {k, std::nullopt};  // cut short: drop what came
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return {length, std::nullopt};
  if (auto byte = UnicodeToCp437(c)) return {length, KeyStroke{*byte, 0}};
  return {length, std::nullopt};
}

}  // namespace pelmorix
