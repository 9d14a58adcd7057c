#pragma once

// Area terminal: the real terminal behind the page and the keyboard.
// Interface: platform/video/console_host.h (the console, beside the video layer
// that calls it); plain logic in key_decoder.h (keys
// from terminal bytes), keyboard_buffer.h (the PC's 15-key buffer on bursts of
// keys), terminal_look.h (attributes and glyphs on a terminal)
// and screen_writer.h (the fewest bytes from one page to the next),
// charset_tier.h (UTF-8, CP437 or ASCII glyphs, and the names' encoding from the
// locale), ascii_glyphs.h (the ASCII tier's glyph for each byte), mono_look.h
// (attributes on a
// terminal without colour), terminal_settings.h (ESCDELAY, NO_COLOR and the
// other settings) and ansi_bbs_terminal.h (the built-in ANSI-BBS description).
// Host adapters: curses_console.h (this file), the console on a real terminal,
// curses_terminal.h, the terminal's description from terminfo, and
// host_program.h, a program's start and end on the real terminal (the top of
// the platform: it builds the console, the screen and the clock), and
// host_locale_names.h, the locale's encoding for names.
// Doubles: platform/doubles/scripted_console.h.

#include <termios.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/program/host_signals.h"
#include "platform/program/runtime.h"
#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard_buffer.h"
#include "platform/terminal/screen_writer.h"
#include "platform/terminal/terminal_settings.h"
#include "platform/video/console_host.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// The PC screen and keyboard on the real terminal. ncursesw gives the terminal's
// terminfo strings; the page is brought onto the terminal by our ScreenWriter, in
// one write per update, and the keys are read as bytes from standard input and
// decoded here, so that every terminal's sequences come out as the PC's key codes.
class CursesConsole : public ConsoleHost {
 public:
  CursesConsole(Runtime& runtime, HostSignals& signals, std::string program_name);
  ~CursesConsole() override;
  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  // Takes the terminal over (raw mode, no echo, alternate screen). False with the
  // reason in error when the terminal cannot be driven; nothing is changed then.
  bool Start(std::string& error);
  // Gives the terminal back exactly as it was found and leaves the alternate screen.
  void Shutdown();
  // Writes what the program wrote on its way out (code page 437) to the terminal
  // after Shutdown, as Send does: a CP437 terminal gets the bytes themselves, the
  // others FarewellText in UTF-8 or ASCII as the page went out.
  void WriteAfterShutdown(std::string_view cp437);

  void Present(const VideoPage& page, const CursorState& cursor) override;
  std::optional<KeyStroke> WaitKey() override;
  bool KeyWaiting() override;
  void FlushKeys() override;
  void Sleep(uint32_t pause_ms) override;
  void ReleaseTerminal() override;
  void ReclaimTerminal() override;
  bool ShowUserScreen() override;
  void HideUserScreen() override;

 private:
  // A string capability of the terminal; nullptr when it has none.
  const char* Capability(const char* name) const { return terminal_.String(name); }
  // A capability without its padding; "" when the terminal has none.
  std::string Text(const char* name) const;
  // Whether the terminal takes ANSI (ECMA-48) sequences, as its cursor
  // addressing shows.
  bool Ansi() const;
  // What switches off the modes a child may have left on (insert, mouse
  // reporting) and turns auto-wrap back on.
  std::string ChildModesOff() const;
  // Origin mode off and no scrolling region: what moves the cursor home.
  std::string HomingModesOff() const;
  // Plain attributes and the ASCII character set in G0.
  std::string PlainText() const;
  // The main screen's modes reset, its cursor kept where it is.
  std::string MainScreenPlain() const;
  // All that gives the terminal back on the way out, from any state.
  std::string WayOut() const;
  // Hands WayOut to the fault handler, for the terminal's size of the moment.
  void SetFaultRestore();
  std::vector<KeySequence> TerminalKeys() const;
  GlyphTable ChooseGlyphs() const;
  TerminalCodes ReadCodes() const;
  // Whether rep is used: as the sysop set it, or, where the terminal lists it,
  // whether it does it, asked at start-up. Keys typed meanwhile are kept.
  bool RepeatWorks();
  void Draw();
  // Writes all of out to the terminal and empties it. Once the program is ending
  // or asked to end, a terminal that takes nothing for a while is given up on:
  // nothing more is sent to it, so that a stuck terminal cannot hold the end.
  void Send(std::string& out);
  // Waits until what was sent has left for the terminal.
  void DrainOutput();
  // Waits for room on the terminal; false when it is stuck (see Send).
  bool WaitForRoom(int fd);
  bool Leaving() const;
  void FollowSize();
  // The terminal's new size followed and the page drawn for it, when it has changed.
  void FollowResize();
  // The terminal went away: no more reads from it, and the program ends.
  void InputGone();
  // Reads what the keyboard and the signals have to say, waiting at most
  // timeout_ms (-1: until something comes), keeping up to capacity keys.
  void Pump(int timeout_ms, std::size_t capacity);
  void ReadTypedAhead(std::vector<KeyStroke>& keys);
  // Reads what is typed so far and drops it (Ctrl-C still breaks).
  void DropTypedKeys();
  // Whether the terminal has a main screen apart from the page: the alternate
  // screen, on which the page is drawn.
  bool KeepsUserScreen() const { return !Text("smcup").empty() && !Text("rmcup").empty(); }
  bool PageFits() const { return rows_ >= VideoPage::kRows && columns_ >= VideoPage::kColumns; }
  void Enqueue(const std::vector<KeyStroke>& keys, std::size_t capacity);
  // How long what the decoder holds may wait for the rest (ESCDELAY).
  int EscapeWaitMs() const {
    return decoder_.SequenceBegun() ? settings_.waits.sequence_ms : settings_.waits.lone_ms;
  }

  Runtime& runtime_;
  HostSignals& signals_;
  std::string program_name_;
  bool started_ = false;
  bool released_ = false;
  CursesTerminal terminal_;
  TerminalSettings settings_;
  bool locale_utf8_ = true;    // the locale's own characters are UTF-8
  bool repeat_works_ = false;  // the terminal's rep is used
  bool input_closed_ = false;
  // The terminal opened once more for the program's output alone, without waiting,
  // so that a write never blocks where a signal could not end it; standard output
  // (which the program shares with its parent and children) where that fails.
  int out_fd_ = -1;
  bool stuck_ = false;
  termios startup_termios_{};
  termios program_termios_{};
  int columns_ = VideoPage::kColumns;  // the terminal's size
  int rows_ = VideoPage::kRows;

  std::optional<ScreenWriter> writer_;
  std::string output_;
  KeyDecoder decoder_;
  int64_t last_byte_ms_ = 0;
  KeyboardBuffer keyboard_;

  VideoPage wanted_;  // the page as last presented
  CursorState wanted_cursor_;
  bool notice_shown_ = false;
  bool user_screen_shown_ = false;  // the main screen shows instead of the page
  bool fault_restore_set_ = false;  // from the end of Start on
};

}  // namespace pelmorix
