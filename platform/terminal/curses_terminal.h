#pragma once

#include <string>

#include "platform/terminal/ansi_bbs_terminal.h"

namespace pelmorix {

// The description of the terminal in use: the terminfo entry that TERM names, or,
// for the BBS clients whose type the system's terminfo lacks, the built-in
// ANSI-BBS description. Values in terminfo's syntax, formatted with tiparm.
class CursesTerminal {
 public:
  CursesTerminal() = default;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;
  ~CursesTerminal() { Unload(); }

  // False with the reason when TERM names no terminal that can place the cursor
  // and clear the screen.
  bool Load(std::string& error);
  void Unload();

  // A string capability; nullptr when the terminal has none.
  const char* String(const char* name) const;
  // A numeric capability; -1 when the terminal has none.
  int Number(const char* name) const;
  bool Flag(const char* name) const;

 private:
  const BuiltInTerminal* built_in_ = nullptr;
  bool terminfo_ = false;
};

}  // namespace pelmorix
