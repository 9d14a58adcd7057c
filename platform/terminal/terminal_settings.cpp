/*
 * Turns environment strings into terminal settings. ReadTerminalSettings builds the whole result
 * in one step: it leaves the charset to ChooseCharsetTier and gets the repeat flag and the escape
 * waits from the two helpers above it, which fall back to a default for text they do not accept.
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

bool Repeats(const TerminalEnvironment& environment) {
  std::string setting = Lower(environment.repeat != nullptr ? environment.repeat : "");
  if (setting == "0" || setting == "off") return false;
  if (setting == "1" || setting == "on") return true;
  // Reached when the setting is unset, empty or not one of the four words.
  return environment.term == nullptr || !Cp437TerminalType(environment.term);
}

}  // namespace

EscapeWaits EscapeWaitsFrom(const char* escdelay) {
  EscapeWaits waits;
  if (escdelay != nullptr) {
    std::string_view text(escdelay);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "50ms" stops early and "-5" is negative, so both leave
    // 50, while "20000" is capped at 10000.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty() && value >= 0)
      waits.lone_ms = std::min(value, kMaxEscDelayMs);
  }
  // A lone wait of 50 gives max(500, 100) = 500; from 251 up the doubled value wins.
  waits.sequence_ms = std::max(kMinSequenceWaitMs, 2 * waits.lone_ms);
  return waits;
}

TerminalSettings ReadTerminalSettings(const TerminalEnvironment& environment) {
  return TerminalSettings{
      .charset = ChooseCharsetTier({.setting = environment.charset,
                                    .term = environment.term,
                                    .codeset = environment.codeset}),
      .monochrome = environment.no_color != nullptr && *environment.no_color != 0,
      .repeat = Repeats(environment),
      .waits = EscapeWaitsFrom(environment.escdelay),
  };
}

}  // namespace pelmorix
