#include "screen/lock_wait_notice.h"

#include <chrono>

#include "platform/video/pc_colours.h"

namespace pelmorix {

namespace {

using namespace pc_colours;

// Black on light grey, as the notices that say what happens next; low on the
// screen, so that what was typed into the waiting dialogue stays in sight.
constexpr WindowSetup NoticeLook(TextArea area) {
  return {.area = area,
          .frame_style = 2,
          .foreground = kBlack,
          .mark_foreground = kBlack,
          .background = kLightGrey,
          .bar_background = kBlack,
          .frame_foreground = kBlack,
          .frame_background = kLightGrey};
}

constexpr TextArea kNoticeArea = {6, 19, 74, 21};
constexpr TextArea kNotSavedArea = {20, 19, 60, 20};

// A row of the top window cleared and the text centred on it, cut to the width.
void WriteRow(Toolkit& toolkit, int16_t row, std::string_view text) {
  TextScreen& screen = toolkit.Screen();
  screen.MoveCursor(1, row);
  screen.ClearToLineEnd();
  text = text.substr(0, static_cast<std::size_t>(toolkit.AreaWidth()));
  toolkit.WriteCentered(row, text);
}

}  // namespace

bool LockWaitNotice::KeepWaiting(std::string_view file, std::string_view cause) {
  TextScreen& screen = toolkit_.Screen();
  screen.PollEvents();
  if (waited_ms_ >= kNoticeAfterMs) {
    if (!shown_ || cause != shown_cause_) ShowNotice(file, cause);
    if (EscTyped()) {
      if (log_ != nullptr) {
        log_->RecordLockGivenUp({.file = std::string(file),
                                 .cause = std::string(cause),
                                 .waited = std::chrono::milliseconds(waited_ms_)});
      }
      return false;
    }
  }
  screen.Pause(kTryEveryMs);
  waited_ms_ += kTryEveryMs;
  return true;
}

void LockWaitNotice::WaitOver() {
  if (shown_) toolkit_.CloseWindow();
  shown_ = false;
  shown_cause_.clear();
  waited_ms_ = 0;
}

void LockWaitNotice::TellNotSaved(std::string_view what) {
  toolkit_.OpenWindow(NoticeLook(kNotSavedArea));
  WriteRow(toolkit_, 1, what);
  WriteRow(toolkit_, 2, "Press any key");
  toolkit_.WaitWholeKey();
  toolkit_.CloseWindow();
}

void LockWaitNotice::ShowNotice(std::string_view file, std::string_view cause) {
  if (!shown_) toolkit_.OpenWindow(NoticeLook(kNoticeArea));
  shown_ = true;
  shown_cause_ = std::string(cause);
  const std::string name(file);
  if (cause.empty()) {
    WriteRow(toolkit_, 1, "Another node is changing " + name + ".");
    WriteRow(toolkit_, 2, "Waiting for it to finish.");
  } else {
    WriteRow(toolkit_, 1, name + " cannot be locked:");
    WriteRow(toolkit_, 2, shown_cause_ + ".");
  }
  WriteRow(toolkit_, 3, "Esc gives the change up.");
}

bool LockWaitNotice::EscTyped() {
  TextScreen& screen = toolkit_.Screen();
  while (screen.KeyPressed()) {
    uint8_t key = screen.ReadKeyboard();
    if (key == 0) {
      screen.ReadKeyboard();  // an extended key's scan code: dropped with it
    } else if (key == keys::kEsc) {
      return true;
    }
  }
  return false;
}

}  // namespace pelmorix
