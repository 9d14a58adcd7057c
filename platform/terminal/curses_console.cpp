#include "platform/terminal/curses_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>

#include "platform/terminal/ascii_glyphs.h"
#include "platform/terminal/charset_tier.h"
#include "platform/terminal/cursor_report.h"
#include "platform/video/cp437.h"

namespace pelmorix {

namespace {

// What one look at the keyboard reads at most; the rest waits for the next look.
constexpr std::size_t kMaxReadBytes = 64 * 1024;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// How long a terminal may take nothing, once the program is ending, before it
// counts as stuck.
constexpr int kStuckMs = 500;

// How often the terminal's output queue is looked at while it drains.
constexpr int kDrainLookMs = 10;

// How long the terminal has to answer the rep probe at start-up.
constexpr int kRepeatProbeMs = 300;

// The terminal on standard output opened once more, non-blocking, or -1. A file
// description of the program's own: making standard output non-blocking would
// change it for the parent and the children that share it.
int OpenOwnOutput() {
  char name[256];
  struct stat shared {};
  if (ttyname_r(STDOUT_FILENO, name, sizeof name) != 0 || fstat(STDOUT_FILENO, &shared) != 0)
    return -1;
  int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat own {};
  if (fd >= 0 && (fstat(fd, &own) != 0 || own.st_rdev != shared.st_rdev)) {
    close(fd);
    fd = -1;
  }
  return fd;
}

// A terminfo string without its padding ("$<5>"), which only slow hardware needed.
std::string WithoutPadding(const char* value) {
  std::string out;
  if (value == nullptr) return out;
  for (const char* p = value; *p != 0; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr &&
          std::strspn(p + 2, "0123456789.*/") == static_cast<size_t>(end - p - 2)) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The too-small notice: what the terminal has and what it needs, on two lines
// where there is room.
std::string SizeNotice(const std::string& program_name, int width, int height) {
  std::string notice = program_name + " needs a terminal of at least 80 x 25; this one is " +
                       std::to_string(width) + " x " + std::to_string(height) + ".";
  if (height >= 2 && static_cast<int>(notice.size()) <= width)
    notice += "\r\nPlease enlarge the window.";
  // Short of the last cell, so that the notice never scrolls.
  notice.resize(std::min<std::size_t>(notice.size(), std::max(1, width * height - 1)));
  return notice;
}

}  // namespace

std::string CursesConsole::Text(const char* name) const {
  return WithoutPadding(Capability(name));
}

bool CursesConsole::Ansi() const {
  const char* cup = Capability("cup");
  return cup != nullptr && std::strncmp(cup, "\x1b[", 2) == 0;
}

// Modes a child may leave on that change how the page is drawn or how keys come
// in: insert mode off and auto-wrap on (the terminal's own strings, or the ANSI
// one where terminfo names none, as for tmux), and on an ANSI terminal mouse
// reporting in each of its forms off.
std::string CursesConsole::ChildModesOff() const {
  std::string wrap_on = Text("smam");
  if (wrap_on.empty() && Ansi()) wrap_on = "\x1b[?7h";
  std::string out = Text("rmir") + wrap_on;
  if (Ansi()) out += "\x1b[?1000l\x1b[?1002l\x1b[?1003l\x1b[?1005l\x1b[?1006l\x1b[?1015l";
  return out;
}

// Origin mode off and the scrolling region the whole screen; both move the
// cursor (to the top left), so they go before anything that places it.
std::string CursesConsole::HomingModesOff() const {
  std::string out = Ansi() ? "\x1b[?6l" : "";
  if (const char* region = Capability("csr"))
    out += WithoutPadding(tiparm(region, 0, rows_ - 1));
  else if (Ansi())
    out += "\x1b[r";
  return out;
}

// Plain attributes in the plain character set. A child's ESC ( 0 puts the line
// drawing into G0, which neither sgr0 nor rmacs undo on every terminal (tmux's
// and the Linux console's rmacs only shift back to G0): G0 is made ASCII again,
// but on the CP437 terminal types, which know no character sets.
std::string CursesConsole::PlainText() const {
  std::string out = Text("sgr0") + Text("enacs");
  std::string shift_back = Text("rmacs");
  if (out.find(shift_back) == std::string::npos) out += shift_back;
  if (Ansi() && settings_.charset != CharsetTier::kCp437 && out.find("\x1b(B") == std::string::npos)
    out += "\x1b(B";
  return out;
}

// The way out, from whatever state the program or a child left. First what moves
// the cursor, then the screen cleared in the terminal's own colours with the
// cursor at its top left and shown: where the page cannot be put away (a terminal
// without an alternate screen, or one that ignores it, as GNU screen and mosh do)
// what is printed next starts there, on a clean screen. Then the main screen, which
// keeps a state of its own (xterm brings back the attributes and character set
// saved when the alternate screen was entered): its modes are reset too, its
// cursor kept where it was.
std::string CursesConsole::WayOut() const {
  std::string out = HomingModesOff() + ChildModesOff() + PlainText() + Text("clear") +
                    Text("cnorm") + Text("rmcup");
  if (!Text("rmcup").empty()) out += MainScreenPlain();
  return out;
}

std::string CursesConsole::MainScreenPlain() const {
  // The attributes last: restoring the cursor brings back those saved with it.
  return Text("sc") + HomingModesOff() + Text("rc") + ChildModesOff() + PlainText();
}

std::vector<KeySequence> CursesConsole::TerminalKeys() const {
  std::vector<KeySequence> keys;
  for (const KeyCapability& cap : kKeyCapabilities)
    if (const char* value = Capability(cap.name)) keys.push_back({value, cap.key});
  return keys;
}

CursesConsole::CursesConsole(Runtime& runtime, HostSignals& signals, std::string program_name)
    : runtime_(runtime), signals_(signals), program_name_(std::move(program_name)) {}

CursesConsole::~CursesConsole() {
  Shutdown();
  if (out_fd_ >= 0) close(out_fd_);
}

bool CursesConsole::Start(std::string& error) {
  if (tcgetattr(STDIN_FILENO, &startup_termios_) != 0) {
    error = std::strerror(errno);
    return false;
  }
  const char* codeset = nl_langinfo(CODESET);
  locale_utf8_ = CodesetIsUtf8(codeset);
  settings_ = ReadTerminalSettings({
      .term = std::getenv("TERM"),
      .charset = std::getenv("PELMORIX_CHARSET"),
      .no_color = std::getenv("NO_COLOR"),
      .escdelay = std::getenv("ESCDELAY"),
      .repeat = std::getenv("PELMORIX_REP"),
      .palette = std::getenv("PELMORIX_PALETTE"),
      .codeset = codeset,
  });
  if (!terminal_.Load(error)) return false;
  started_ = true;
  // Raw keys: no line editing, echo, signals from keys, flow control or CR
  // translation; no LF to CR LF on output either.
  program_termios_ = startup_termios_;
  program_termios_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
  program_termios_.c_iflag &=
      ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR | IGNCR);
  program_termios_.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  // Only the program draws on its page: a process a child left behind in the
  // background cannot write over it (it is stopped, or gets an error).
  program_termios_.c_lflag |= TOSTOP;
  program_termios_.c_cc[VMIN] = 1;
  program_termios_.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &program_termios_);

  // Typed bytes: UTF-8, CP437 bytes, or one byte per character in the locale's own
  // encoding.
  std::array<char32_t, 128> single_byte{};
  bool typed_utf8 = settings_.charset == CharsetTier::kUtf8 ||
                    (settings_.charset == CharsetTier::kAscii && locale_utf8_);
  if (settings_.charset == CharsetTier::kCp437) {
    single_byte = Cp437TypedBytes();
  } else if (!typed_utf8) {
    for (int b = 0x80; b < 0x100; ++b) {
      char byte = static_cast<char>(b);
      wchar_t wide = 0;
      std::mbstate_t state{};
      if (std::mbrtowc(&wide, &byte, 1, &state) == 1) single_byte[b - 0x80] = wide;
    }
  }
  decoder_ = KeyDecoder(TerminalKeys(), typed_utf8 ? nullptr : &single_byte);
  out_fd_ = OpenOwnOutput();
  fault_restore_set_ = true;
  SetFaultRestore();
  // The alternate screen goes out first, with the rep probe, which writes there,
  // or else with the first paint; the line-drawing set with the first paint.
  output_ = Text("smcup");
  repeat_works_ = RepeatWorks();
  writer_.emplace(ReadCodes(), ChooseGlyphs());
  FollowSize();
  output_ += Text("enacs");
  return true;
}

void CursesConsole::SetFaultRestore() {
  // A fault's handler cannot build strings: it sends these, the same way out as
  // any other, made again whenever the terminal's size changes.
  signals_.SetTerminalRestore(out_fd_ >= 0 ? out_fd_ : STDOUT_FILENO, WayOut(), startup_termios_);
}

bool CursesConsole::RepeatWorks() {
  const char* rep = Capability("rep");
  if (rep == nullptr || settings_.repeat == RepeatUse::kNever) return false;
  if (settings_.repeat == RepeatUse::kAlways) return true;
  // Some terminals announce a type whose entry lists rep and ignore it (mosh,
  // GNU screen under an xterm TERM). Asked: a blank at the start of the second
  // row, rep for five more, and where the cursor is. Column 7 means it repeated;
  // column 2, that it ignored the sequence; 5, that it printed it as text. The
  // page's first paint clears what the probe wrote. A terminal that does not
  // answer in time goes without rep: the page is right there either way.
  std::string ask = Text("u7");
  if (ask.empty() && Ansi()) ask = "\x1b[6n";
  if (ask.empty()) return false;
  constexpr int kProbeRow = 2;  // not 1, whose report ESC [ 1 ; 3 R is also a key
  constexpr int kRepeated = 5;
  output_ += WithoutPadding(tiparm(Capability("cup"), kProbeRow - 1, 0)) +
             WithoutPadding(tiparm(rep, ' ', 1 + kRepeated)) + ask;
  Send(output_);
  std::string answer;
  std::optional<CursorReport> report;
  int64_t deadline_ms = NowMs() + kRepeatProbeMs;
  for (int64_t left_ms = kRepeatProbeMs; !report && left_ms > 0; left_ms = deadline_ms - NowMs()) {
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left_ms)) <= 0) continue;  // a signal, or time is up
    // A hung-up terminal answers nothing; the key loop notices it is gone.
    if (!(fd.revents & POLLIN)) break;
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
    report = FindCursorReport(answer, kProbeRow);
  }
  // Keys typed meanwhile are kept; a report that comes too late is dropped by the
  // key decoder as a sequence that is no key.
  if (report) answer.erase(report->begin, report->end - report->begin);
  if (!answer.empty()) {
    std::vector<KeyStroke> keys;
    decoder_.Feed(answer, keys);
    last_byte_ms_ = NowMs();
    Enqueue(keys, KeyboardBuffer::kMaxKeysAtOnce);
  }
  return report && report->column == 2 + kRepeated;
}

void CursesConsole::Shutdown() {
  if (!started_) return;
  started_ = false;
  signals_.SetTerminalOurs(false);
  // The user screen, when it shows, is the main screen already, and stays as the
  // last child left it.
  output_ += user_screen_shown_ ? MainScreenPlain() : WayOut();
  Send(output_);
  terminal_.Unload();
  // The exact start-up modes back, whatever state the terminal was put in. At once:
  // waiting for the output to drain would wait for ever on a stuck terminal, and
  // what was written is already processed for the modes it was written in.
  tcsetattr(STDIN_FILENO, TCSANOW, &startup_termios_);
}

void CursesConsole::WriteAfterShutdown(std::string_view cp437) {
  std::string out = settings_.charset == CharsetTier::kCp437
                        ? std::string(cp437)
                        : FarewellText(cp437, settings_.charset == CharsetTier::kUtf8);
  Send(out);
}

bool CursesConsole::Leaving() const {
  return runtime_.Ending() || runtime_.TerminationPending();
}

bool CursesConsole::WaitForRoom(int fd) {
  // Signals wait, blocked, until ppoll takes them, so that one that asks the
  // program to end cannot slip in between the look at Leaving and the wait.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  bool room = true;
  for (;;) {
    pollfd room_fd = {fd, POLLOUT, 0};
    timespec stuck = {0, kStuckMs * 1000000L};
    int ready = ppoll(&room_fd, 1, Leaving() ? &stuck : nullptr, &previous);
    if (ready == 0) room = false;
    if (ready >= 0 || errno != EINTR) break;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return room;
}

void CursesConsole::Send(std::string& out) {
  int fd = out_fd_ >= 0 ? out_fd_ : STDOUT_FILENO;
  std::size_t done = 0;
  while (done < out.size() && !stuck_) {
    ssize_t wrote = write(fd, out.data() + done, out.size() - done);
    int error = wrote < 0 ? errno : 0;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
    if (error == EAGAIN) {
      stuck_ = !WaitForRoom(fd);
      continue;
    }
    if (wrote == 0 || (error != 0 && error != EINTR)) break;  // the terminal is gone
    // Only standard output blocks, and a signal is all that ends its wait, with
    // part of the text written or none: a program that is ending gives up there.
    bool cut = error == EINTR || (out_fd_ < 0 && done < out.size());
    if (cut && Leaving()) stuck_ = true;
  }
  out.clear();
}

TerminalCodes CursesConsole::ReadCodes() const {
  TerminalCodes codes;
  std::string cup = Capability("cup");
  codes.cursor_to = [cup](int row, int column) {
    return WithoutPadding(tiparm(cup.c_str(), row, column));
  };
  if (const char* hpa = Capability("hpa")) {
    codes.column_to = [format = std::string(hpa)](int column) {
      return WithoutPadding(tiparm(format.c_str(), column));
    };
  }
  if (const char* cuf = Capability("cuf")) {
    codes.forward = [format = std::string(cuf)](int count) {
      return WithoutPadding(tiparm(format.c_str(), count));
    };
  }
  if (const char* rep = Capability("rep"); rep != nullptr && repeat_works_) {
    // rep writes its character and repeats it; what it sends after the character
    // repeats whatever character was written last.
    codes.repeat = [format = std::string(rep)](int count) {
      std::string sequence = WithoutPadding(tiparm(format.c_str(), 'x', count + 1));
      return sequence.size() > 1 && sequence[0] == 'x' ? sequence.substr(1) : std::string();
    };
  }
  const char* setaf = Capability("setaf");
  const char* setab = Capability("setab");
  int colours = terminal_.Number("colors");
  // NO_COLOR asks for the monochrome look whatever the terminal can do.
  bool monochrome = settings_.monochrome || setaf == nullptr || setab == nullptr;
  bool direct = terminal_.Flag("RGB") || colours >= (1 << 24);
  ColourSpace space = ChooseColourSpace(
      settings_.palette,
      {.colours = colours,
       .direct = direct,
       .sgr_colours = !monochrome && WithoutPadding(tiparm(setaf, 1)).starts_with("\x1b[")});
  // A direct-colour entry's setaf takes only 0-7 as palette colours, larger
  // numbers as RGB values: its own palette is one of 8 colours.
  if (direct && space == ColourSpace::kTerminal) colours = std::min(colours, 8);
  codes.colours = monochrome ? 0 : colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  if (codes.colours > 0 && space != ColourSpace::kTerminal) {
    // The PC's RGB values, so that the page looks the same whatever palette the
    // terminal has been given.
    codes.foreground = [space](int colour) { return PcColourSgr(colour, false, space); };
    codes.background = [space](int colour) { return PcColourSgr(colour, true, space); };
  } else if (codes.colours > 0) {
    codes.foreground = [format = std::string(setaf)](int colour) {
      return WithoutPadding(tiparm(format.c_str(), colour));
    };
    codes.background = [format = std::string(setab)](int colour) {
      return WithoutPadding(tiparm(format.c_str(), colour));
    };
  }
  codes.forward_one = Text("cuf1");
  codes.clear = Text("clear");
  codes.plain = Text("sgr0");
  codes.bold = Text("bold");
  codes.blink = Text("blink");
  codes.reverse = Text("rev");
  codes.underline = Text("smul");
  codes.hide_cursor = Text("civis");
  codes.show_cursor = Text("cnorm");
  codes.line_drawing_on = Text("smacs");
  codes.line_drawing_off = Text("rmacs");
  codes.margins_off = Text("rmam");
  codes.margins_on = Text("smam");
  codes.insert_one = Text("ich1");
  if (const char* ich = Capability("ich"); codes.insert_one.empty() && ich != nullptr)
    codes.insert_one = WithoutPadding(tiparm(ich, 1));
  codes.insert_on = Text("smir");
  codes.insert_off = Text("rmir");
  codes.auto_margins = terminal_.Flag("am");
  codes.newline_glitch = terminal_.Flag("xenl");
  return codes;
}

GlyphTable CursesConsole::ChooseGlyphs() const {
  if (settings_.charset == CharsetTier::kUtf8) return Utf8Glyphs();
  if (settings_.charset == CharsetTier::kCp437) return Cp437Glyphs();
  // Line-drawing characters only where the terminal has them, as its acsc maps them.
  const char* acsc = Capability("acsc");
  bool line_drawing = acsc != nullptr && Capability("smacs") != nullptr;
  return AsciiGlyphs({
      .line_drawing = line_drawing ? acsc : "",
      // A locale that is not UTF-8 may still have the character (Latin-1 has é); a
      // UTF-8 one here is a terminal that was said to show only ASCII.
      .locale_bytes =
          [locale_utf8 = locale_utf8_](char32_t code_point) {
            char encoded[MB_LEN_MAX];
            std::mbstate_t state{};
            std::size_t length =
                locale_utf8 ? static_cast<std::size_t>(-1)
                            : std::wcrtomb(encoded, static_cast<wchar_t>(code_point), &state);
            return length == static_cast<std::size_t>(-1) ? std::string()
                                                          : std::string(encoded, length);
          },
  });
}

void CursesConsole::Draw() {
  if (!started_ || released_ || user_screen_shown_) return;
  if (!PageFits()) {
    // Too small for the page: a notice instead, and the page again once it fits.
    if (!notice_shown_) {
      output_ +=
          Text("sgr0") + Text("clear") + SizeNotice(program_name_, columns_, rows_) + Text("civis");
      Send(output_);
      writer_->Forget();
      notice_shown_ = true;
    }
    return;
  }
  notice_shown_ = false;
  writer_->Update(wanted_, wanted_cursor_, output_);
  Send(output_);
}

void CursesConsole::Present(const VideoPage& page, const CursorState& cursor) {
  wanted_ = page;
  wanted_cursor_ = cursor;
  Draw();
}

void CursesConsole::FollowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0 && size.ws_col != 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  }
  writer_->Resize(columns_, rows_);
  writer_->Forget();
  notice_shown_ = false;
  // No key acts on a page that is not shown: what was typed up to a change between
  // the page and the too-small notice is dropped, and none are kept while it shows.
  if (PageFits() != keyboard_.PageShown()) DropTypedKeys();
  keyboard_.SetPageShown(PageFits());
  // Only while the terminal is the program's: setting it marks it so.
  if (fault_restore_set_ && !released_) SetFaultRestore();
}

void CursesConsole::DropTypedKeys() {
  std::vector<KeyStroke> keys;
  pollfd fd = {input_closed_ ? -1 : STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) ReadTypedAhead(keys);
  // Ctrl-C among them still breaks; no other key is kept.
  Enqueue(keys, 0);
  keyboard_.Clear();
}

void CursesConsole::FollowResize() {
  if (!signals_.TakeResize()) return;
  FollowSize();
  Draw();
}

void CursesConsole::InputGone() {
  // The program ends as on a hang-up.
  input_closed_ = true;
  runtime_.RaiseTermination(SIGHUP);
}

void CursesConsole::Enqueue(const std::vector<KeyStroke>& keys, std::size_t capacity) {
  for (const KeyStroke& key : keys) {
    // Ctrl-C is Ctrl-Break: no key, an event for the program to notice.
    if (key.ch == 3 && key.scan == 0)
      runtime_.RaiseBreak();
    else
      keyboard_.Add(key, capacity);
  }
}

void CursesConsole::Pump(int timeout_ms, std::size_t capacity) {
  std::vector<KeyStroke> keys;
  if (decoder_.Pending()) {
    int64_t left_ms = last_byte_ms_ + EscapeWaitMs() - NowMs();
    if (left_ms <= 0) {
      decoder_.Timeout(keys);
      Enqueue(keys, capacity);
      return;
    }
    if (timeout_ms < 0 || timeout_ms > left_ms) timeout_ms = static_cast<int>(left_ms);
  }
  pollfd fds[2] = {{input_closed_ ? -1 : STDIN_FILENO, POLLIN, 0}, {signals_.WakeFd(), POLLIN, 0}};
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0) return;  // a signal: its flags are looked at by the caller
  if (fds[1].revents & POLLIN) signals_.Drain();
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) ReadTypedAhead(keys);
  if (decoder_.Pending() && NowMs() - last_byte_ms_ >= EscapeWaitMs()) decoder_.Timeout(keys);
  Enqueue(keys, capacity);
  // After the keys: they were typed for the page as it was before the resize.
  FollowResize();
}

void CursesConsole::ReadTypedAhead(std::vector<KeyStroke>& keys) {
  // Everything typed so far is taken at once, so that what does not fit in the
  // keyboard buffer is dropped now rather than read later.
  std::size_t taken = 0;
  pollfd fd = {STDIN_FILENO, POLLIN, 0};
  do {
    char buffer[512];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(got)), keys);
      last_byte_ms_ = NowMs();
      taken += static_cast<std::size_t>(got);
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      InputGone();
      return;
    } else {
      return;
    }
  } while (taken < kMaxReadBytes && poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN));
}

std::optional<KeyStroke> CursesConsole::WaitKey() {
  std::size_t room = keyboard_.Room(NowMs());
  bool looked = false;
  for (;;) {
    if (std::optional<KeyStroke> key = keyboard_.Take(NowMs())) return key;
    if (runtime_.EventPending()) return std::nullopt;
    // First what was typed ahead, then what comes while waiting, all of it.
    if (!looked) {
      Pump(0, room);
      looked = true;
    } else {
      Pump(-1, KeyboardBuffer::kMaxKeysAtOnce);
    }
  }
}

bool CursesConsole::KeyWaiting() {
  Pump(0, keyboard_.Room(NowMs()));
  return !keyboard_.Empty();
}

void CursesConsole::FlushKeys() {
  Pump(0, KeyboardBuffer::kMaxKeysAtOnce);
  keyboard_.Clear();
  decoder_.Reset();
}

void CursesConsole::DrainOutput() {
  // What was written may still be on its way (a serial line at 9600 bit/s takes
  // about 3 s for the title's page): the pause that follows a paint starts once it
  // is out, so that it lasts its full time where the sysop sees it. The queue is
  // watched with the signals, so that an end request is not held up by a line
  // that has stopped; tcdrain then waits for the last bytes to leave the device.
  // A pseudo-terminal hands its bytes over at once and has nothing to wait for.
  int fd = out_fd_ >= 0 ? out_fd_ : STDOUT_FILENO;
  int queued = 0;
  while (!stuck_ && !Leaving() && ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
    pollfd wake = {signals_.WakeFd(), POLLIN, 0};
    if (poll(&wake, 1, kDrainLookMs) > 0) signals_.Drain();
    FollowResize();
  }
  if (!stuck_ && !Leaving()) tcdrain(fd);
}

void CursesConsole::Sleep(uint32_t pause_ms) {
  // Only the signals and a hang-up are watched: the keys are left unread, and a
  // Ctrl-C from SIGINT stays raised for the next key read or screen write.
  DrainOutput();
  int64_t deadline_ms = NowMs() + pause_ms;
  for (;;) {
    if (runtime_.TerminationPending()) return;
    int64_t left_ms = deadline_ms - NowMs();
    if (left_ms <= 0) return;
    pollfd fds[2] = {{signals_.WakeFd(), POLLIN, 0}, {input_closed_ ? -1 : STDIN_FILENO, 0, 0}};
    if (poll(fds, 2, static_cast<int>(std::min<int64_t>(left_ms, INT_MAX))) > 0) {
      if (fds[0].revents & POLLIN) signals_.Drain();
      if (fds[1].revents & (POLLHUP | POLLERR)) InputGone();
    }
    FollowResize();
  }
}

void CursesConsole::ReleaseTerminal() {
  if (!started_ || released_) return;
  // The page as the launcher left it (its blank screen) is shown; then, right
  // before the child starts, the screen it starts on is cleared for it in the
  // terminal's own colours, with plain attributes and the cursor shown at the top
  // left, in the modes found at start-up: the main screen, so that what it leaves
  // there is the user screen while the page stays on the alternate one; on a
  // terminal without one, the only screen.
  Draw();
  if (KeepsUserScreen()) {
    output_ += Text("rmcup");
    writer_->Forget();
  }
  writer_->HandOver(output_);
  Send(output_);
  released_ = true;
  signals_.SetTerminalOurs(false);
  tcsetattr(STDIN_FILENO, TCSADRAIN, &startup_termios_);
}

bool CursesConsole::ShowUserScreen() {
  if (!started_ || released_ || !KeepsUserScreen()) return false;
  // Plain attributes and the cursor shown, then the main screen as the last child
  // left it; the page stays wanted and is drawn again in HideUserScreen.
  output_ += PlainText() + Text("cnorm") + Text("rmcup");
  Send(output_);
  user_screen_shown_ = true;
  return true;
}

void CursesConsole::HideUserScreen() {
  if (!user_screen_shown_) return;
  user_screen_shown_ = false;
  output_ += Text("smcup");
  writer_->Forget();
  Draw();
}

void CursesConsole::ReclaimTerminal() {
  if (!started_ || !released_) return;
  released_ = false;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &program_termios_);
  signals_.SetTerminalOurs(true);
  decoder_.Reset();
  FollowSize();
  // Whatever the child did: back on the alternate screen, keypad in normal mode,
  // no scrolling region, plain attributes, the line-drawing set chosen again, no
  // mouse reports, insert or origin mode, auto-wrap on. The attributes and
  // character set go plain before the alternate screen is entered as well, since
  // xterm saves them then for the main screen to get back at the end. The page is
  // drawn afresh at the next key wait or pause, not now: the launcher closes its
  // blank window first, and painting that window here as well would send a whole
  // screen that is overwritten at once.
  output_ +=
      PlainText() + Text("smcup") + Text("rmkx") + HomingModesOff() + PlainText() + ChildModesOff();
  Send(output_);
}

}  // namespace pelmorix
