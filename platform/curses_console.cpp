#include "platform/curses_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include "platform/cp437.h"
#include "platform/terminal_look.h"

namespace pelmorix {

namespace {

// Type-ahead beyond this is dropped, so that a flood of input cannot eat memory.
constexpr std::size_t kMaxTypeAhead = 4096;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A terminfo string capability, or nullptr when the terminal has none.
const char* Capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == 0) return nullptr;
  return value;
}

void Emit(const char* name) {
  if (const char* value = Capability(name)) putp(value);
}

std::vector<KeySequence> TerminfoKeys() {
  std::vector<KeySequence> keys;
  for (const KeyCapability& cap : kKeyCapabilities)
    if (const char* value = Capability(cap.name)) keys.push_back({value, cap.key});
  return keys;
}

}  // namespace

CursesConsole::CursesConsole(Runtime& runtime, HostSignals& signals, std::string program_name)
    : runtime_(runtime), signals_(signals), program_name_(std::move(program_name)) {}

CursesConsole::~CursesConsole() {
  Shutdown();
}

bool CursesConsole::Start(std::string& error) {
  if (tcgetattr(STDIN_FILENO, &startup_termios_) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  // newterm reads the terminfo entry named by TERM; an unknown one is refused here
  // rather than drawn on with wrong sequences.
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    const char* term = std::getenv("TERM");
    error = std::string("cannot drive the terminal type \"") + (term ? term : "") + "\"";
    return false;
  }
  set_term(screen_);
  started_ = true;
  raw();
  noecho();
  nonl();
  // Keys are read from standard input by us, not by curses, and a refresh must never
  // stop early because keys are waiting.
  typeahead(-1);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  def_prog_mode();
  tcgetattr(STDIN_FILENO, &program_termios_);

  std::array<char32_t, 128> single_byte{};
  if (!utf8_) {
    // One byte per character in the locale's own encoding.
    for (int b = 0x80; b < 0x100; ++b) {
      char byte = static_cast<char>(b);
      wchar_t wide = 0;
      std::mbstate_t state{};
      if (std::mbrtowc(&wide, &byte, 1, &state) == 1) single_byte[b - 0x80] = wide;
    }
  }
  decoder_ = KeyDecoder(TerminfoKeys(), utf8_ ? nullptr : &single_byte);
  ChooseGlyphs();
  SetUpColours();
  drawn_valid_ = false;
  return true;
}

void CursesConsole::Shutdown() {
  if (!started_) return;
  started_ = false;
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  // endwin puts back the modes curses saw at start-up; the exact start-up termios
  // is put back on top, so that nothing curses left differs.
  tcsetattr(STDIN_FILENO, TCSADRAIN, &startup_termios_);
  std::fflush(stdout);
}

void CursesConsole::ChooseGlyphs() {
  // Line-drawing characters only where the terminal has them; ncurses' own stand-ins
  // for a terminal without are replaced by ours.
  bool has_line_drawing = Capability("acsc") != nullptr && Capability("smacs") != nullptr;
  for (int b = 0; b < 256; ++b) {
    Glyph& glyph = glyphs_[b];
    auto byte = static_cast<uint8_t>(b);
    glyph.ascii = AsciiFallback(byte);
    char32_t code_point = Cp437ToUnicode(byte);
    if (utf8_) {
      glyph.wide = static_cast<wchar_t>(code_point);
      continue;
    }
    // A locale that is not UTF-8 may still have the character (Latin-1 has é).
    char encoded[MB_LEN_MAX];
    std::mbstate_t state{};
    if (code_point < 0x80 || std::wcrtomb(encoded, static_cast<wchar_t>(code_point), &state) !=
                                 static_cast<size_t>(-1)) {
      glyph.wide = static_cast<wchar_t>(code_point);
    } else if (has_line_drawing) {
      glyph.line = LineDrawingCode(byte);
    }
  }
}

void CursesConsole::SetUpColours() {
  colours_ = 0;
  if (!has_colors() || start_color() == ERR) return;
  colours_ = COLORS >= 16 ? 16 : COLORS >= 8 ? 8 : 0;
  if (colours_ == 0) return;
  // With 16 colours each PC colour combination has a pair of its own; with 8 the
  // bright foregrounds share the pair of their base colour and add bold.
  pairs_per_attr_ = colours_ == 16 && COLOR_PAIRS > 128;
  if (colours_ == 16 && !pairs_per_attr_) colours_ = 8;
  if (pairs_per_attr_) {
    // Pair 0 stays the terminal's own colours, for the cells beyond the page.
    use_default_colors();
    for (int attr = 0; attr < 128; ++attr) {
      TerminalLook look = LookOf(static_cast<uint8_t>(attr), 16);
      init_pair(static_cast<short>(attr + 1), static_cast<short>(look.foreground),
                static_cast<short>(look.background));
    }
    return;
  }
  // Pair numbers 1-63 are all an 8-colour terminal usually has for the 64
  // combinations: pair 0 is made light grey on black (the PC's usual colours) and the
  // combination black on black takes the pair number that light grey had.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int combination = 0; combination < 64; ++combination) {
    int pair = combination == 0 ? 7 : combination == 7 ? 0 : combination;
    if (pair == 0) continue;
    auto attr = static_cast<uint8_t>((combination & 7) | (combination >> 3) << 4);
    TerminalLook look = LookOf(attr, 8);
    init_pair(static_cast<short>(pair), static_cast<short>(look.foreground),
              static_cast<short>(look.background));
  }
}

short CursesConsole::PairOf(uint8_t attr) const {
  if (colours_ == 0) return 0;
  if (pairs_per_attr_) return static_cast<short>((attr & 0x7F) + 1);
  int combination = (attr & 0x07) | (attr & 0x70) >> 1;
  return static_cast<short>(combination == 0 ? 7 : combination == 7 ? 0 : combination);
}

void CursesConsole::DrawCell(int column, int row, uint8_t ch, uint8_t attr) {
  attr_t attrs = A_NORMAL;
  if (attr & 0x80) attrs |= A_BLINK;
  if (colours_ == 0) {
    // A terminal without colour: light backgrounds as reverse, bright as bold.
    if (attr & 0x70) attrs |= A_REVERSE;
    if (attr & 0x08) attrs |= A_BOLD;
  } else if (!pairs_per_attr_ && (attr & 0x08)) {
    attrs |= A_BOLD;
  }
  short pair = PairOf(attr);
  const Glyph& glyph = glyphs_[ch];
  if (glyph.wide != 0) {
    wchar_t text[2] = {glyph.wide, 0};
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvadd_wch(row - 1, column - 1, &cell);
  } else if (glyph.line != 0) {
    mvaddch(row - 1, column - 1, NCURSES_ACS(glyph.line) | attrs | COLOR_PAIR(pair));
  } else {
    mvaddch(
        row - 1, column - 1,
        static_cast<chtype>(static_cast<unsigned char>(glyph.ascii)) | attrs | COLOR_PAIR(pair));
  }
}

void CursesConsole::Draw() {
  if (!started_ || released_) return;
  if (LINES < VideoPage::kRows || COLS < VideoPage::kColumns) {
    // Too small for the page: a notice instead, and the page again once it fits.
    if (!notice_shown_) {
      bkgdset(' ' | COLOR_PAIR(0));
      attrset(A_NORMAL);
      erase();
      std::string notice =
          program_name_ + " needs a terminal of at least 80 x 25; please enlarge the window.";
      mvaddnstr(0, 0, notice.c_str(), std::max(1, COLS) * std::max(1, LINES));
      curs_set(0);
      refresh();
      notice_shown_ = true;
    }
    drawn_valid_ = false;
    return;
  }
  if (!drawn_valid_) {
    // The terminal beyond 80 x 25 stays blank in its own colours.
    bkgdset(' ' | COLOR_PAIR(0));
    attrset(A_NORMAL);
    erase();
    notice_shown_ = false;
  }
  for (int row = 1; row <= VideoPage::kRows; ++row) {
    for (int column = 1; column <= VideoPage::kColumns; ++column) {
      uint8_t ch = wanted_.Char(column, row);
      uint8_t attr = wanted_.Attr(column, row);
      if (drawn_valid_ && ch == drawn_.Char(column, row) && attr == drawn_.Attr(column, row))
        continue;
      DrawCell(column, row, ch, attr);
    }
  }
  drawn_ = wanted_;
  drawn_valid_ = true;
  move(wanted_cursor_.row - 1, wanted_cursor_.column - 1);
  curs_set(wanted_cursor_.visible ? 1 : 0);
  refresh();
}

void CursesConsole::Present(const VideoPage& page, const CursorState& cursor) {
  wanted_ = page;
  wanted_cursor_ = cursor;
  Draw();
}

void CursesConsole::FollowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row != LINES || size.ws_col != COLS) resizeterm(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  drawn_valid_ = false;
  notice_shown_ = false;
}

void CursesConsole::Enqueue(const std::vector<KeyStroke>& keys) {
  for (const KeyStroke& key : keys) {
    // Ctrl-C is Ctrl-Break: no key, an event for the program to notice.
    if (key.ch == 3 && key.scan == 0)
      runtime_.RaiseBreak();
    else if (keys_.size() < kMaxTypeAhead)
      keys_.push_back(key);
  }
}

void CursesConsole::Pump(int timeout_ms) {
  std::vector<KeyStroke> keys;
  if (decoder_.Pending()) {
    int64_t left_ms = last_byte_ms_ + KeyDecoder::kEscWaitMs - NowMs();
    if (left_ms <= 0) {
      decoder_.Timeout(keys);
      Enqueue(keys);
      return;
    }
    if (timeout_ms < 0 || timeout_ms > left_ms) timeout_ms = static_cast<int>(left_ms);
  }
  pollfd fds[2] = {{input_closed_ ? -1 : STDIN_FILENO, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}};
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return;  // a signal: its flags are looked at by the caller
  if (fds[1].revents & POLLIN) signals_.Drain();
  if (signals_.TakeResize()) {
    FollowSize();
    Draw();
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buffer[512];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), keys);
      last_byte_ms_ = NowMs();
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal went away: the program ends as on a hang-up.
      input_closed_ = true;
      runtime_.RaiseTermination(SIGHUP);
    }
  }
  if (decoder_.Pending() && NowMs() - last_byte_ms_ >= KeyDecoder::kEscWaitMs)
    decoder_.Timeout(keys);
  Enqueue(keys);
}

std::optional<KeyStroke> CursesConsole::WaitKey() {
  for (;;) {
    if (!keys_.empty()) {
      KeyStroke key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (runtime_.EventPending()) return std::nullopt;
    Pump(-1);
  }
}

bool CursesConsole::KeyWaiting() {
  Pump(0);
  return !keys_.empty();
}

void CursesConsole::FlushKeys() {
  Pump(0);
  keys_.clear();
  decoder_.Reset();
}

void CursesConsole::Sleep(uint32_t pause_ms) {
  int64_t deadline_ms = NowMs() + pause_ms;
  for (;;) {
    if (runtime_.EventPending()) return;
    int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return;
    Pump(static_cast<int>(std::min<int64_t>(left_ms, INT_MAX)));
  }
}

void CursesConsole::ReleaseTerminal() {
  if (!started_ || released_) return;
  // The child starts on the screen as the page shows it, cursor as the page says,
  // still on the alternate screen, in the modes found at start-up.
  Draw();
  released_ = true;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &startup_termios_);
}

void CursesConsole::ReclaimTerminal() {
  if (!started_ || !released_) return;
  released_ = false;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &program_termios_);
  // Whatever the child did: back on the alternate screen, keypad in normal mode,
  // no scrolling region, plain attributes, the cursor as curses believes it to be.
  Emit("smcup");
  Emit("rmkx");
  if (const char* region = Capability("csr")) putp(tiparm(region, 0, LINES - 1));
  Emit("sgr0");
  std::fflush(stdout);
  int visibility = wanted_cursor_.visible ? 1 : 0;
  curs_set(1 - visibility);
  curs_set(visibility);
  decoder_.Reset();
  FollowSize();
  Draw();
}

}  // namespace pelmorix
