#include "platform/terminal/curses_terminal.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace pelmorix {

bool CursesTerminal::Load(std::string& error) {
  Unload();
  const char* term = std::getenv("TERM");
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) == OK) {
    terminfo_ = true;
    if (String("cup") != nullptr && String("clear") != nullptr) return true;
    Unload();
  }
  // SyncTERM and ansi-bbs are what BBS clients announce, and Debian has no entry
  // for them; rather than refuse, they get a description of our own.
  if (const BuiltInTerminal* built_in = BuiltInTerminalFor(term != nullptr ? term : "")) {
    built_in_ = built_in;
    return true;
  }
  // Any other terminal that cannot place the cursor is refused rather than drawn
  // on with wrong sequences.
  error = std::string("cannot drive the terminal type \"") + (term ? term : "") + "\"";
  return false;
}

void CursesTerminal::Unload() {
  if (terminfo_ && cur_term != nullptr) del_curterm(cur_term);
  terminfo_ = false;
  built_in_ = nullptr;
}

const char* CursesTerminal::String(const char* name) const {
  if (built_in_ != nullptr) return built_in_->String(name);
  if (!terminfo_) return nullptr;
  char* value = tigetstr(const_cast<char*>(name));
  // terminfo marks a capability that is not a string with the address -1.
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == 0)  // NOLINT
    return nullptr;
  return value;
}

int CursesTerminal::Number(const char* name) const {
  if (built_in_ != nullptr) return std::string_view(name) == "colors" ? built_in_->colours : -1;
  return terminfo_ ? tigetnum(const_cast<char*>(name)) : -1;
}

bool CursesTerminal::Flag(const char* name) const {
  if (built_in_ != nullptr) {
    std::string_view flag(name);
    return (flag == "am" && built_in_->auto_margins) ||
           (flag == "xenl" && built_in_->newline_glitch);
  }
  return terminfo_ && tigetflag(const_cast<char*>(name)) > 0;
}

}  // namespace pelmorix
