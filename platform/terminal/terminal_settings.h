#pragma once

#include "platform/terminal/charset_tier.h"

namespace pelmorix {

// How long the key decoder waits for the rest of what it holds.
struct EscapeWaits {
  // A lone Esc, or Esc and one byte that may begin a sequence.
  int lone_ms = 50;
  // Once ESC [ or ESC O (or the first byte of a UTF-8 character) has come: the
  // rest may be late on a slow link, and giving up would cut a key in two.
  int sequence_ms = 500;
};

// The user's settings for the terminal, from the environment.
struct TerminalEnvironment {
  const char* term = nullptr;      // TERM
  const char* charset = nullptr;   // PELMORIX_CHARSET
  const char* no_color = nullptr;  // NO_COLOR
  const char* escdelay = nullptr;  // ESCDELAY, in milliseconds, as curses reads it
  const char* repeat = nullptr;    // PELMORIX_REP
  const char* codeset = nullptr;   // the locale's codeset
};

struct TerminalSettings {
  CharsetTier charset = CharsetTier::kUtf8;
  bool monochrome = false;  // NO_COLOR set and not empty
  bool repeat = true;       // the terminal's rep may be used (PELMORIX_REP)
  EscapeWaits waits;
};

// ESCDELAY, when it is a whole number of milliseconds (at most 10,000), gives the
// lone wait; the sequence wait is twice that, at least 500 ms.
// PELMORIX_REP: off or 0 never uses rep, on or 1 always does where terminfo has
// it; otherwise it is used but on the PC-console and ANSI-BBS terminal types,
// whose model, DOS's ANSI.SYS, never had it (Debian's ansi entry lists it all the
// same).
EscapeWaits EscapeWaitsFrom(const char* escdelay);
TerminalSettings ReadTerminalSettings(const TerminalEnvironment& environment);

}  // namespace pelmorix
