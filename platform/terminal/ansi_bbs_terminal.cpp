#include "platform/terminal/ansi_bbs_terminal.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/terminal/charset_tier.h"

namespace pelmorix {

namespace {

// What every ANSI-BBS client does. The values are string literals, whose NUL
// lets them be handed out as C strings.
constexpr TerminalString kAnsiBbsStrings[] = {
    {"cup", "\x1b[%i%p1%d;%p2%dH"},
    // ANSI.SYS homes the cursor on erase, a VT100 does not: the home is sent too.
    {"clear", "\x1b[2J\x1b[H"},
    {"cuf1", "\x1b[C"},
    {"cuf", "\x1b[%p1%dC"},
    {"sgr0", "\x1b[0m"},
    {"bold", "\x1b[1m"},
    {"blink", "\x1b[5m"},
    {"rev", "\x1b[7m"},
    {"smul", "\x1b[4m"},
    {"setaf", "\x1b[3%p1%dm"},
    {"setab", "\x1b[4%p1%dm"},
    {"civis", "\x1b[?25l"},
    {"cnorm", "\x1b[?25h"},
    // Writing the bottom right cell scrolls; inserting a character pushes it there.
    {"ich1", "\x1b[@"},
    // Not used by the programs; for their children, which get the same
    // description from the compiled source.
    {"bel", "\x07"},
    {"cr", "\r"},
    {"ind", "\n"},
    {"ht", "\t"},
    {"cub1", "\b"},
    {"cud1", "\x1b[B"},
    {"cuu1", "\x1b[A"},
    {"home", "\x1b[H"},
    {"el", "\x1b[K"},
    {"ed", "\x1b[J"},
    {"sc", "\x1b[s"},
    {"rc", "\x1b[u"},
    {"smso", "\x1b[7m"},
    {"rmso", "\x1b[0m"},
    {"op", "\x1b[37;40m"},
    {"kcuu1", "\x1b[A"},
    {"kcud1", "\x1b[B"},
    {"kcuf1", "\x1b[C"},
    {"kcub1", "\x1b[D"},
    {"khome", "\x1b[H"},
    {"kend", "\x1b[K"},
    {"kich1", "\x1b[@"},
    {"kpp", "\x1b[V"},
    {"knp", "\x1b[U"},
    {"kcbt", "\x1b[Z"},
    {"kf1", "\x1bOP"},
    {"kf2", "\x1bOQ"},
    {"kf3", "\x1bOR"},
    {"kf4", "\x1bOS"},
    {"kf5", "\x1bOt"},
    {"kf6", "\x1b[17~"},
    {"kf7", "\x1b[18~"},
    {"kf8", "\x1b[19~"},
    {"kf9", "\x1b[20~"},
    {"kf10", "\x1b[21~"},
    {"kf11", "\x1b[23~"},
    {"kf12", "\x1b[24~"},
};

constexpr TerminalNumber kAnsiBbsNumbers[] = {
    {"colors", 8}, {"pairs", 64}, {"cols", 80}, {"lines", 25}, {"it", 8},
};

constexpr BuiltInTerminal kAnsiBbs{
    .strings = kAnsiBbsStrings,
    .numbers = kAnsiBbsNumbers,
    .auto_margins = true,
    .newline_glitch = false,
};

}  // namespace

const char* BuiltInTerminal::String(std::string_view name) const {
  auto found = std::find_if(strings.begin(), strings.end(),
                            [name](const TerminalString& s) { return s.name == name; });
  return found == strings.end() ? nullptr : found->value.data();
}

int BuiltInTerminal::Number(std::string_view name) const {
  auto found = std::find_if(numbers.begin(), numbers.end(),
                            [name](const TerminalNumber& n) { return n.name == name; });
  return found == numbers.end() ? -1 : found->value;
}

bool AnsiBbsTerminalType(std::string_view term) {
  std::string name = Lower(term);
  return name == "ansi-bbs" || name.starts_with("syncterm");
}

const BuiltInTerminal* BuiltInTerminalFor(std::string_view term) {
  return AnsiBbsTerminalType(term) ? &kAnsiBbs : nullptr;
}

}  // namespace pelmorix
