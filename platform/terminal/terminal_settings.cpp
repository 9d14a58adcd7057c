/*
 * Turns the environment's strings into terminal settings and picks the way the 16 colours are
 * sent. ReadTerminalSettings hands the strings to small parsers, in which an unset or unusable
 * repeat, palette or delay value gives a default. ChooseColourSpace weighs the palette setting
 * against the terminal's abilities.
 */
#include "platform/terminal/terminal_settings.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

namespace pelmorix {

namespace {

constexpr int kMaxEscDelayMs = 10000;
constexpr int kMinSequenceWaitMs = 500;

// An explicit on or off is tested before the terminal type, so "on" gives kAlways even on types
// that Cp437TerminalType accepts.
RepeatUse RepeatUseOf(const TerminalEnvironment& environment) {
  std::string setting = Lower(environment.repeat != nullptr ? environment.repeat : "");
  if (setting == "0" || setting == "off") return RepeatUse::kNever;
  if (setting == "1" || setting == "on") return RepeatUse::kAlways;
  if (environment.term != nullptr && Cp437TerminalType(environment.term)) return RepeatUse::kNever;
  return RepeatUse::kIfItWorks;
}

PaletteSetting PaletteOf(const char* setting) {
  return Lower(setting != nullptr ? setting : "") == "terminal" ? PaletteSetting::kTerminal
                                                                : PaletteSetting::kPc;
}

}  // namespace

EscapeWaits EscapeWaitsFrom(const char* escdelay) {
  EscapeWaits waits;
  if (escdelay != nullptr) {
    std::string_view text(escdelay);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "50ms", "-1" or a value too big for int leaves the
    // default lone wait.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty() && value >= 0)
      waits.lone_ms = std::min(value, kMaxEscDelayMs);
  }
  // A lone wait of 100 gives 500 here, one of 400 gives 800.
  waits.sequence_ms = std::max(kMinSequenceWaitMs, 2 * waits.lone_ms);
  return waits;
}

TerminalSettings ReadTerminalSettings(const TerminalEnvironment& environment) {
  return TerminalSettings{
      .charset = ChooseCharsetTier({.setting = environment.charset,
                                    .term = environment.term,
                                    .codeset = environment.codeset}),
      .monochrome = environment.no_color != nullptr && *environment.no_color != 0,
      .repeat = RepeatUseOf(environment),
      .palette = PaletteOf(environment.palette),
      .waits = EscapeWaitsFrom(environment.escdelay),
  };
}

ColourSpace ChooseColourSpace(PaletteSetting palette, const ColourAbilities& terminal) {
  if (palette == PaletteSetting::kTerminal || !terminal.sgr_colours) return ColourSpace::kTerminal;
  // Direct colour is tested first, because a terminal that announces it may list fewer than 2^24
  // colours.
  if (terminal.direct || terminal.colours >= (1 << 24)) return ColourSpace::kDirect;
  return terminal.colours >= 256 ? ColourSpace::kCube256 : ColourSpace::kTerminal;
}

}  // namespace pelmorix
