#pragma once

#include "screen/toolkit.h"
#include "screen/window_setup.h"

namespace pelmorix {

// A window open for one scope: opened when built, closed on every return from the
// scope, or earlier by Close where the order of closing matters. Once the program
// is ending it closes nothing, so that a run-time stop or a halt leaves its own
// message on the screen rather than the screen from before the window.
class ScopedWindow {
 public:
  ScopedWindow(Toolkit& toolkit, const WindowSetup& setup) : toolkit_(toolkit) {
    toolkit_.OpenWindow(setup);
  }
  ~ScopedWindow() {
    if (!toolkit_.ProgramEnding()) Close();
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  void Close() {
    if (!open_) return;
    open_ = false;
    toolkit_.CloseWindow();
  }

 private:
  Toolkit& toolkit_;
  bool open_ = true;
};

}  // namespace pelmorix
