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
  const char* palette = nullptr;   // PELMORIX_PALETTE
  const char* codeset = nullptr;   // the locale's codeset
};

// Whether the terminal's rep is used where its terminfo entry lists it.
enum class RepeatUse {
  kNever,
  kAlways,
  kIfItWorks,  // when the terminal shows, asked at start-up, that it does it
};

// Where the 16 colours' RGB values come from on a terminal of 256 colours or more.
enum class PaletteSetting {
  kPc,        // the PC's own values, the same whatever palette the terminal has
  kTerminal,  // the terminal's own 16 colours
};

struct TerminalSettings {
  CharsetTier charset = CharsetTier::kUtf8;
  bool monochrome = false;                       // NO_COLOR set and not empty
  RepeatUse repeat = RepeatUse::kIfItWorks;      // PELMORIX_REP
  PaletteSetting palette = PaletteSetting::kPc;  // PELMORIX_PALETTE
  EscapeWaits waits;
};

// ESCDELAY, when it is a whole number of milliseconds (at most 10,000), gives the
// lone wait; the sequence wait is twice that, at least 500 ms.
// PELMORIX_REP: off or 0 never uses rep, on or 1 always does where terminfo has
// it; otherwise it is used where the terminal shows it does it, but never on the
// PC-console and ANSI-BBS terminal types, whose model, DOS's ANSI.SYS, never had
// it (Debian's ansi entry lists it all the same).
// PELMORIX_PALETTE: terminal keeps the terminal's own 16 colours; anything else,
// unset included, the PC's.
EscapeWaits EscapeWaitsFrom(const char* escdelay);
TerminalSettings ReadTerminalSettings(const TerminalEnvironment& environment);

// What the terminal's description says about its colours.
struct ColourAbilities {
  int colours = 0;           // colors
  bool direct = false;       // RGB, or colors of 2^24: setaf takes RGB values
  bool sgr_colours = false;  // setaf is an SGR sequence (ESC [ ... m)
};
// The PC's RGB values where the terminal can show them: directly where its
// description announces direct colour, else through the 256-colour set; the
// terminal's own colours where the sysop asks for them, where it has fewer than
// 256 or where its colour strings are not SGR, whose 256-colour and RGB forms
// would then be unknown.
ColourSpace ChooseColourSpace(PaletteSetting palette, const ColourAbilities& terminal);

}  // namespace pelmorix
