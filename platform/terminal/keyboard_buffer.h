#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/video/console_host.h"

namespace pelmorix {

// The PC's keyboard buffer on a host where keys come in bursts. The PC holds 15
// keys and drops what is typed beyond them. A program that takes keys at once (a
// paste into a line) gets them all, as if typed at its own pace; once it has been
// busy over a key (a pause, a launch: longer than kBusyMs), what it holds or
// finds waiting beyond 15 came into a full buffer and is dropped, so that a flood
// of input is not replayed long after it was typed. Beyond kMaxKeysAtOnce keys
// are dropped all the same, so that a flood cannot eat memory.
//
// Keys typed for a page the terminal does not show (the too-small notice) act on
// nothing: while the page is hidden none are kept, and what is held when it
// hides is dropped. Times are the caller's clock in milliseconds.
class KeyboardBuffer {
 public:
  static constexpr std::size_t kKeys = 15;
  static constexpr int64_t kBusyMs = 500;
  static constexpr std::size_t kMaxKeysAtOnce = 4096;

  // How many keys the buffer takes for what was typed ahead of a key wait that
  // begins at now_ms: as many as come at once while the program takes keys at
  // once; after it has been busy, 15, and what it holds beyond them is dropped.
  std::size_t Room(int64_t now_ms);
  // Keeps the key while fewer than capacity are held and the page is shown.
  void Add(const KeyStroke& key, std::size_t capacity);
  // The oldest key held, taken by the program at now_ms.
  std::optional<KeyStroke> Take(int64_t now_ms);
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }

  void SetPageShown(bool shown);
  bool PageShown() const { return page_shown_; }

 private:
  std::deque<KeyStroke> keys_;
  int64_t last_taken_ms_ = 0;  // when the program last took a key
  bool page_shown_ = true;
};

}  // namespace pelmorix
