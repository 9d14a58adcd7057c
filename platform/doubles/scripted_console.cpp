/*
 * Plays a test's script to the program under test. The building calls append to one queue and the
 * console calls consume it from the front, so building order decides what each wait, flush or
 * pause meets. Breaks and signals go to the runtime, keys to the caller.
 */
#include "platform/doubles/scripted_console.h"

namespace pelmorix {

ScriptedConsole& ScriptedConsole::Type(std::string_view cp437) {
  for (char c : cp437) Key(static_cast<uint8_t>(c));
  return *this;
}

ScriptedConsole& ScriptedConsole::Key(uint8_t ch) {
  if (ch == 3) return CtrlBreak();
  script_.push_back({Entry::Kind::kKey, KeyStroke{ch, 0}, 0});
  return *this;
}

ScriptedConsole& ScriptedConsole::Extended(uint8_t scan) {
  script_.push_back({Entry::Kind::kKey, KeyStroke{0, scan}, 0});
  return *this;
}

ScriptedConsole& ScriptedConsole::CtrlBreak() {
  script_.push_back({Entry::Kind::kBreak, {}, 0});
  return *this;
}

ScriptedConsole& ScriptedConsole::Terminate(int signal_number) {
  script_.push_back({Entry::Kind::kSignal, {}, signal_number});
  return *this;
}

void ScriptedConsole::Present(const VideoPage& page, const CursorState& cursor) {
  shown_ = page;
  cursor_ = cursor;
}

ScriptedConsole& ScriptedConsole::BreakDuringPause() {
  script_.push_back({Entry::Kind::kPauseBreak, {}, 0});
  return *this;
}

ScriptedConsole& ScriptedConsole::TypedAtTheWait() {
  script_.push_back({Entry::Kind::kTypedAtTheWait, {}, 0});
  return *this;
}

bool ScriptedConsole::RaiseEventsAtFront() {
  bool raised = false;
  // A kPauseBreak entry reached here is raised as an ordinary break, so a key check or flush can
  // use it up before a pause does.
  while (!script_.empty() && script_.front().kind != Entry::Kind::kKey &&
         script_.front().kind != Entry::Kind::kTypedAtTheWait) {
    if (script_.front().kind != Entry::Kind::kSignal)
      runtime_.RaiseBreak();
    else
      runtime_.RaiseTermination(script_.front().signal_number);
    script_.pop_front();
    raised = true;
  }
  return raised;
}

bool ScriptedConsole::KeyWaiting() {
  RaiseEventsAtFront();
  return !script_.empty() && script_.front().kind == Entry::Kind::kKey;
}

// With 'A', break, 'B' queued, only 'A' goes: the break ends the loop and stays queued ahead of
// 'B'.
void ScriptedConsole::FlushKeys() {
  // Events come first, as they would arrive; the keys typed so far go.
  RaiseEventsAtFront();
  while (!script_.empty() && script_.front().kind == Entry::Kind::kKey) script_.pop_front();
}

std::optional<KeyStroke> ScriptedConsole::WaitKey() {
  snapshots_.push_back({shown_, cursor_, now_ms_, user_screen_shown_});
  // Dropped before events are raised, so a break queued right behind the marker ends this same
  // wait.
  if (!script_.empty() && script_.front().kind == Entry::Kind::kTypedAtTheWait) script_.pop_front();
  // An event ends the wait without using a key: with break, 'A' queued, this wait gives nullopt
  // and the next gives 'A'.
  if (RaiseEventsAtFront()) return std::nullopt;
  if (script_.empty()) throw ScriptExhausted{};
  KeyStroke key = script_.front().key;
  script_.pop_front();
  return key;
}

void ScriptedConsole::Sleep(uint32_t pause_ms) {
  pause_snapshots_.push_back({shown_, cursor_, now_ms_, user_screen_shown_});
  pauses_.push_back(pause_ms);
  now_ms_ += pause_ms;
  // Only the front entry counts, so a pause break behind unread keys stays until they are gone.
  if (!script_.empty() && script_.front().kind == Entry::Kind::kPauseBreak) {
    runtime_.RaiseBreak();
    script_.pop_front();
  }
}

bool ScriptedConsole::ShowUserScreen() {
  if (!keeps_user_screen_) return false;
  ++user_screen_shows_;
  user_screen_shown_ = true;
  return true;
}

void ScriptedConsole::HideUserScreen() {
  user_screen_shown_ = false;
}

}  // namespace pelmorix
