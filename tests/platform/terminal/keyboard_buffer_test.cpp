// The PC's 15-key buffer on a host where keys come in bursts, and the keys typed
// for a page that is not shown. Times are milliseconds on the test's own clock.
#include "platform/terminal/keyboard_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace pelmorix {
namespace {

// Adds count keys 'a', 'b', ... at the capacity the buffer gives for a key wait
// at now_ms, as the console does with what was typed ahead.
void TypeAhead(KeyboardBuffer& buffer, int count, int64_t now_ms) {
  std::size_t room = buffer.Room(now_ms);
  for (int k = 0; k < count; ++k) buffer.Add({.ch = static_cast<uint8_t>('a' + k % 26)}, room);
}

std::string TakeAll(KeyboardBuffer& buffer, int64_t now_ms) {
  std::string taken;
  while (std::optional<KeyStroke> key = buffer.Take(now_ms)) taken += static_cast<char>(key->ch);
  return taken;
}

TEST(KeyboardBufferTest, KeepsFifteenOnceTheProgramHasBeenBusy) {
  struct Case {
    const char* what;
    int64_t last_taken_ms;  // when the program last took a key; -1: never
    int64_t wait_ms;        // when the next key wait begins
    int typed;
    std::size_t kept;
  };
  const Case cases[] = {
      {"at start, the program has never taken a key", -1, 10'000, 18, 15},
      {"a few keys are all kept", -1, 10'000, 3, 3},
      {"busy just past the window", 1'000, 1'501, 20, 15},
      {"taking keys at once: a paste", 1'000, 1'500, 20, 20},
      {"taking keys at once, right away", 1'000, 1'000, 200, 200},
      {"even at once no flood beyond the cap", 1'000, 1'100, 5'000, 4'096},
  };
  for (const Case& c : cases) {
    KeyboardBuffer buffer;
    int64_t wait_ms = c.wait_ms;
    if (c.last_taken_ms >= 0) {
      buffer.Add({.ch = 'x'}, KeyboardBuffer::kKeys);
      buffer.Take(c.last_taken_ms);
    }
    TypeAhead(buffer, c.typed, wait_ms);
    EXPECT_EQ(buffer.Size(), c.kept) << c.what;
    // The oldest come first, and those beyond the room are the ones dropped.
    EXPECT_EQ(TakeAll(buffer, wait_ms).substr(0, 3), std::string("abc").substr(0, c.kept))
        << c.what;
  }
}

TEST(KeyboardBufferTest, WhatABusyProgramHoldsBeyondFifteenIsDropped) {
  // Forty keys came at once while the program was taking keys at once, and it
  // took one; then it was busy (a launch) for longer than the window: at its next
  // key wait only fifteen are left.
  KeyboardBuffer buffer;
  TypeAhead(buffer, 40, 100);
  ASSERT_EQ(buffer.Take(100)->ch, 'a');
  EXPECT_EQ(buffer.Room(100 + KeyboardBuffer::kBusyMs), KeyboardBuffer::kMaxKeysAtOnce);
  EXPECT_EQ(buffer.Size(), 39u);
  EXPECT_EQ(buffer.Room(101 + KeyboardBuffer::kBusyMs), KeyboardBuffer::kKeys);
  EXPECT_EQ(TakeAll(buffer, 700), "bcdefghijklmnop");
}

TEST(KeyboardBufferTest, NoKeyIsKeptForAHiddenPage) {
  KeyboardBuffer buffer;
  TypeAhead(buffer, 4, 10'000);
  // Hiding the page drops what is held; what comes while it is hidden is not kept.
  buffer.SetPageShown(false);
  EXPECT_TRUE(buffer.Empty());
  TypeAhead(buffer, 4, 10'000);
  EXPECT_TRUE(buffer.Empty());
  EXPECT_FALSE(buffer.PageShown());
  // Shown again, keys are kept as before.
  buffer.SetPageShown(true);
  TypeAhead(buffer, 2, 10'000);
  EXPECT_EQ(TakeAll(buffer, 10'000), "ab");
}

}  // namespace
}  // namespace pelmorix
