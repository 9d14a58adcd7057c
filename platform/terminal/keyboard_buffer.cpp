/*
 * Queues keys first in, first out; Room gives the capacity for Add, judged by the time of the last
 * successful Take.
 */
#include "platform/terminal/keyboard_buffer.h"

namespace pelmorix {

std::size_t KeyboardBuffer::Room(int64_t now_ms) {
  if (now_ms - last_taken_ms_ <= kBusyMs) return kMaxKeysAtOnce;
  // Cuts from the back: of 40 held keys the oldest 15 stay.
  if (keys_.size() > kKeys) keys_.resize(kKeys);
  return kKeys;
}

void KeyboardBuffer::Add(const KeyStroke& key, std::size_t capacity) {
  if (page_shown_ && keys_.size() < capacity) keys_.push_back(key);
}

std::optional<KeyStroke> KeyboardBuffer::Take(int64_t now_ms) {
  // An empty take leaves last_taken_ms_ unchanged.
  if (keys_.empty()) return std::nullopt;
  KeyStroke key = keys_.front();
  keys_.pop_front();
  last_taken_ms_ = now_ms;
  return key;
}

void KeyboardBuffer::SetPageShown(bool shown) {
  if (!shown) keys_.clear();
  page_shown_ = shown;
}

}  // namespace pelmorix
