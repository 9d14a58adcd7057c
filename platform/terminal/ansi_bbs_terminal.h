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

// One numeric capability.
struct TerminalNumber {
  std::string_view name;
  int value = 0;
};

// A terminal description of our own, used where the system's terminfo has no
// entry for a terminal type that BBS clients announce. The same description is
// shipped as a terminfo source (packaging/terminfo/ansi-bbs.src), compiled and
// installed with the programs, so that their children know the type too; where
// it is installed, the programs load it as any other entry.
struct BuiltInTerminal {
  std::span<const TerminalString> strings;
  std::span<const TerminalNumber> numbers;
  bool auto_margins = false;    // am
  bool newline_glitch = false;  // xenl
  // The capability's value; nullptr when the terminal has none.
  const char* String(std::string_view name) const;
  // The number; -1 when the terminal has none.
  int Number(std::string_view name) const;
};

// Whether a terminal type is one of SyncTERM's names or ansi-bbs, in any case.
bool AnsiBbsTerminalType(std::string_view term);

// The ANSI-BBS description (cursor addressing, erase, 8 colours with bold for
// the bright ones and blink, the keys such clients send, no alternate screen,
// and what a child such as an editor needs besides: erase to the end of the line
// and of the screen, cursor save and restore, standout)
// for SyncTERM's names and ansi-bbs, in any case; nullptr for every other type.
const BuiltInTerminal* BuiltInTerminalFor(std::string_view term);

}  // namespace pelmorix
