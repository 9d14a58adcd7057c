#pragma once

// Area terminal: the real terminal behind the page and the keyboard.
// Interface: console_host.h (this file); plain logic in key_decoder.h (keys
// from terminal bytes), terminal_look.h (attributes and glyphs on a terminal)
// and screen_writer.h (the fewest bytes from one page to the next),
// charset_tier.h (UTF-8, CP437 or ASCII glyphs), mono_look.h (attributes on a
// terminal without colour), terminal_settings.h (ESCDELAY, NO_COLOR and the
// other settings) and ansi_bbs_terminal.h (the built-in ANSI-BBS description).
// Host adapters: curses_console.h, the console on a real terminal, and
// curses_terminal.h, the terminal's description from terminfo.
// Doubles: platform/doubles/scripted_console.h.

#include <cstdint>
#include <optional>

#include "platform/video/video_page.h"

namespace pelmorix {

// One key as the BIOS keyboard buffer holds it: the character, or 0 and the scan
// code of an extended key.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
  bool operator==(const KeyStroke&) const = default;
};

struct CursorState {
  int column = 1;  // 1-based screen position
  int row = 1;
  bool visible = true;
  bool operator==(const CursorState&) const = default;
};

// The far end of the screen and keyboard: the real terminal, or a test double.
// Events that end the program (Ctrl-Break, termination signals) are raised on the
// Runtime by the host; the waits below return early so that they are noticed.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;
  // Shows the page; called before every key wait and every pause.
  virtual void Present(const VideoPage& page, const CursorState& cursor) = 0;
  // Waits for the next key typed; nullopt when woken by an event on the Runtime.
  virtual std::optional<KeyStroke> WaitKey() = 0;
  // Whether a key is waiting in the buffer, without taking it.
  virtual bool KeyWaiting() = 0;
  // Empties the keyboard buffer.
  virtual void FlushKeys() = 0;
  // Waits that long and only waits: keys typed meanwhile are not read, so that they
  // reach whoever reads next (a child started after the pause too), and Ctrl-Break
  // does not end the wait. Returns early only when termination is raised.
  virtual void Sleep(uint32_t pause_ms) = 0;
  // Around a child program: hand the terminal back as it was found at start-up
  // (line mode, echo, main screen, cursor as the launcher set it), and take it over
  // again afterwards; the next Present shows the page whole whatever the child did.
  virtual void ReleaseTerminal() {}
  virtual void ReclaimTerminal() {}
};

}  // namespace pelmorix
