#pragma once

// The console: the real terminal behind the page and the keyboard, as the video
// layer sees it. Its host side, and the terminal area's map, is in
// platform/terminal/curses_console.h.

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
  // The user screen: what the children left on the terminal, shown instead of the
  // page until HideUserScreen; meanwhile the page is kept but not drawn. False
  // when the terminal keeps no screen apart from the page (it has no alternate
  // screen); nothing changes then.
  virtual bool ShowUserScreen() { return false; }
  // The page again, cell for cell.
  virtual void HideUserScreen() {}
};

}  // namespace pelmorix
