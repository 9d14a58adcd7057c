#pragma once

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/program/runtime.h"
#include "platform/video/console_host.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// Thrown when a program waits for a key after the script has run out, so that a
// test ends instead of hanging.
struct ScriptExhausted {};

// Test double of the terminal: keys from a script, a virtual clock that makes
// pauses instant but measurable, and a snapshot of the page at every key wait
// and every pause.
class ScriptedConsole : public ConsoleHost {
 public:
  struct Snapshot {
    VideoPage page;
    CursorState cursor;
    uint64_t at_ms = 0;
    bool user_screen = false;  // the wait was made with the user screen shown
  };

  explicit ScriptedConsole(Runtime& runtime) : runtime_(runtime) {}

  // Script building. Type() takes code-page-437 bytes; 3 raises Ctrl-Break as the
  // host does for Ctrl-C.
  ScriptedConsole& Type(std::string_view cp437);
  ScriptedConsole& Key(uint8_t ch);
  ScriptedConsole& Extended(uint8_t scan);
  ScriptedConsole& Enter() { return Key(13); }
  ScriptedConsole& Esc() { return Key(27); }
  ScriptedConsole& CtrlBreak();
  // Raises a termination signal when the script reaches this point.
  ScriptedConsole& Terminate(int signal_number);
  // Raises Ctrl-Break in the next pause once the script reaches this point, as a
  // SIGINT arriving while the program pauses (at a key wait, if that comes first).
  ScriptedConsole& BreakDuringPause();
  // The keys after this point are typed only once the program waits for a key:
  // until then a flush drops none of them, as for keys a user types on seeing a
  // prompt.
  ScriptedConsole& TypedAtTheWait();

  void Present(const VideoPage& page, const CursorState& cursor) override;
  std::optional<KeyStroke> WaitKey() override;
  bool KeyWaiting() override;
  void FlushKeys() override;
  void Sleep(uint32_t pause_ms) override;
  bool ShowUserScreen() override;
  void HideUserScreen() override;

  // Whether the terminal keeps a user screen (an alternate screen); it does unless
  // told otherwise.
  ScriptedConsole& KeepsUserScreen(bool keeps) {
    keeps_user_screen_ = keeps;
    return *this;
  }
  // How often the user screen was shown, and whether it shows now.
  int UserScreenShows() const { return user_screen_shows_; }
  bool UserScreenShown() const { return user_screen_shown_; }

  // The page and cursor as last presented.
  const VideoPage& Shown() const { return shown_; }
  // One snapshot per key wait, taken as the wait began.
  const std::vector<Snapshot>& Snapshots() const { return snapshots_; }
  // One snapshot per pause, taken as the pause began.
  const std::vector<Snapshot>& PauseSnapshots() const { return pause_snapshots_; }
  // Every pause, in order, in milliseconds.
  const std::vector<uint32_t>& Pauses() const { return pauses_; }
  uint64_t NowMs() const { return now_ms_; }
  std::size_t KeysLeft() const { return script_.size(); }

 private:
  struct Entry {
    enum class Kind { kKey, kBreak, kSignal, kPauseBreak, kTypedAtTheWait } kind = Kind::kKey;
    KeyStroke key;
    int signal_number = 0;
  };
  bool RaiseEventsAtFront();

  Runtime& runtime_;
  std::deque<Entry> script_;
  VideoPage shown_;
  CursorState cursor_;
  std::vector<Snapshot> snapshots_;
  std::vector<Snapshot> pause_snapshots_;
  std::vector<uint32_t> pauses_;
  uint64_t now_ms_ = 0;
  bool keeps_user_screen_ = true;
  bool user_screen_shown_ = false;
  int user_screen_shows_ = 0;
};

}  // namespace pelmorix
