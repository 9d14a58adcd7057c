#pragma once

#include <span>
#include <string_view>

namespace pelmorix {

// One string capability of a terminal description, in terminfo's own syntax
// (parameters as %p1%d and the like), so that it is formatted as terminfo's are.
struct TerminalString {
  std::string_view name;
  std::string_view value;
};

// A terminal description of our own, used where the system's terminfo has no
// entry for a terminal type that BBS clients announce.
struct BuiltInTerminal {
  std::span<const TerminalString> strings;
  int colours = 0;
  bool auto_margins = false;    // am
  bool newline_glitch = false;  // xenl
  // The capability's value; nullptr when the terminal has none.
  const char* String(std::string_view name) const;
};

// Whether a terminal type is one of SyncTERM's names or ansi-bbs, in any case.
bool AnsiBbsTerminalType(std::string_view term);

// The ANSI-BBS description (cursor addressing, erase, 8 colours with bold for
// the bright ones and blink, the keys such clients send, no alternate screen)
// for SyncTERM's names and ansi-bbs, in any case; nullptr for every other type.
const BuiltInTerminal* BuiltInTerminalFor(std::string_view term);

}  // namespace pelmorix
