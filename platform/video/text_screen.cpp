/*
 * Writes glyphs into the video page and reads keys and edited lines from the host. Output ends in
 * PutGlyph and LineFeed, which change only the page; the terminal sees it at the next Present,
 * which ReadKeyboard and Pause call before they wait. Line, field, answer and number input all
 * rest on ReadKeyboard. Writes and key reads poll for events first, and a Ctrl-Break or
 * termination found there halts the runtime.
 */
#include "platform/video/text_screen.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace pelmorix {

uint8_t UpperCase(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
}

TextScreen::TextScreen(VideoPage& page, ConsoleHost& host, Runtime& runtime)
    : page_(page), host_(host), runtime_(runtime) {
  // The attribute found under the cursor at start-up; the page starts as the BIOS
  // leaves a freshly set mode 3.
  attr_ = page_.Attr(cursor_x_, cursor_y_);
  // The writer captures this object, which must therefore stay in place for as long as the runtime
  // may call it.
  runtime_.SetLineWriter([this](std::string_view line) { WriteLineRaw(line); });
}

// A rectangle that is off the page or inverted leaves both the old area and the cursor as they
// were.
void TextScreen::SetArea(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > VideoPage::kColumns || y2 > VideoPage::kRows || x1 > x2 || y1 > y2)
    return;
  area_ = {x1, y1, x2, y2};
  cursor_x_ = x1;
  cursor_y_ = y1;
}

void TextScreen::MoveCursor(int column, int row) {
  if (column < 1 || row < 1 || column > AreaWidth() || row > AreaHeight()) return;
  // The cursor is kept in screen positions: in an area starting at column 10, column 3 becomes 12.
  cursor_x_ = area_.x1 + column - 1;
  cursor_y_ = area_.y1 + row - 1;
}

void TextScreen::SetForeground(int value) {
  uint8_t blink = value >= 16 ? 0x80 : 0;
  // The background bits stay. On background 1, a value of 143 gives 0x10 | 0x0F | 0x80 = 0x9F.
  attr_ = static_cast<uint8_t>((attr_ & 0x70) | (value & 0x0F) | blink);
}

void TextScreen::SetBackground(int value) {
  // Mask 0x8F keeps the blink bit and the foreground; a value of 9 is reduced to background 1.
  attr_ = static_cast<uint8_t>((attr_ & 0x8F) | ((value & 7) << 4));
}

void TextScreen::ClearArea() {
  for (int row = area_.y1; row <= area_.y2; ++row)
    for (int column = area_.x1; column <= area_.x2; ++column) page_.Put(column, row, ' ', attr_);
  cursor_x_ = area_.x1;
  cursor_y_ = area_.y1;
}

void TextScreen::ClearToLineEnd() {
  for (int column = cursor_x_; column <= area_.x2; ++column)
    page_.Put(column, cursor_y_, ' ', attr_);
}

void TextScreen::ScrollUp() {
  // Rows are copied from the top down, so each is read before it is overwritten. An area of one
  // row skips the copy and is only blanked.
  for (int row = area_.y1; row < area_.y2; ++row)
    for (int column = area_.x1; column <= area_.x2; ++column)
      page_.Put(column, row, page_.Char(column, row + 1), page_.Attr(column, row + 1));
  for (int column = area_.x1; column <= area_.x2; ++column) page_.Put(column, area_.y2, ' ', attr_);
}

void TextScreen::LineFeed() {
  cursor_x_ = area_.x1;
  if (cursor_y_ < area_.y2)
    ++cursor_y_;
  else
    ScrollUp();
}

void TextScreen::PutGlyph(uint8_t ch) {
  page_.Put(cursor_x_, cursor_y_, ch, attr_);
  // The farewell gets the glyph but no line end when the area wraps; only explicit new lines add
  // one.
  if (runtime_.KeepingOnExit())
    runtime_.AppendFarewell(std::string_view(reinterpret_cast<const char*>(&ch), 1));
  // Writing the last column moves on at once, so writing the bottom-right cell of
  // the area scrolls it.
  if (cursor_x_ < area_.x2)
    ++cursor_x_;
  else
    LineFeed();
}

void TextScreen::WriteText(std::string_view cp437) {
  // Events are polled once for the whole text, not between its characters.
  PollEvents();
  if (OutputSkipped()) return;
  for (char c : cp437) PutGlyph(static_cast<uint8_t>(c));
}

void TextScreen::WriteChar(uint8_t ch) {
  PollEvents();
  if (OutputSkipped()) return;
  PutGlyph(ch);
}

void TextScreen::WriteNumber(long value) {
  WriteText(std::to_string(value));
}

void TextScreen::NewLine() {
  PollEvents();
  if (OutputSkipped()) return;
  if (runtime_.KeepingOnExit()) runtime_.AppendFarewell("\n");
  LineFeed();
}

// Neither polls nor checks for a pending error, so PollEvents can call it without recursing and
// the runtime's lines are written even while an error is pending.
void TextScreen::WriteLineRaw(std::string_view text) {
  for (char c : text) PutGlyph(static_cast<uint8_t>(c));
  if (runtime_.KeepingOnExit()) runtime_.AppendFarewell("\n");
  LineFeed();
}

void TextScreen::Present() {
  host_.Present(page_, CursorState{cursor_x_, cursor_y_, CursorVisible()});
}

void TextScreen::PollEvents() {
  // Once the runtime is ending, later writes must not halt it again.
  if (!runtime_.EventPending() || runtime_.Ending()) return;
  if (runtime_.TakeBreak()) {
    host_.FlushKeys();
    // Comes before the "^C", which is added to the farewell only while the runtime keeps output on
    // exit.
    runtime_.KeepOnExit(true);
    pending_scan_ = -1;
    WriteLineRaw("^C");
    runtime_.Halt(255);
  }
  PollTermination();
}

bool TextScreen::KeyPressed() {
  PollEvents();
  return pending_scan_ >= 0 || host_.KeyWaiting();
}

void TextScreen::FlushKeyboard() {
  PollEvents();
  pending_scan_ = -1;
  host_.FlushKeys();
}

void TextScreen::PollTermination() {
  if (runtime_.Ending()) return;
  // Zero means no signal; signal 15 halts with 143.
  if (int signal_number = runtime_.TakeTermination()) runtime_.Halt(128 + signal_number);
}

// An extended key takes two calls: the first returns 0 and stores the scan code, the second
// returns that code without waiting.
uint8_t TextScreen::ReadKeyboard() {
  PollEvents();
  if (pending_scan_ >= 0) {
    uint8_t scan = static_cast<uint8_t>(pending_scan_);
    pending_scan_ = -1;
    return scan;
  }
  for (;;) {
    Present();
    std::optional<KeyStroke> key = host_.WaitKey();
    PollEvents();
    // The host was woken by an event, not a key, so the page is shown again and the wait resumes.
    if (!key) continue;
    if (key->ch == 0) pending_scan_ = key->scan;
    return key->ch;
  }
}

void TextScreen::Pause(uint32_t pause_ms) {
  // A pause is neither a key read nor a screen write: Ctrl-Break waits for the next
  // of those, and only termination ends the pause early.
  PollTermination();
  Present();
  host_.Sleep(pause_ms);
  PollTermination();
}

bool TextScreen::ShowUserScreen() {
  PollEvents();
  Present();
  if (!host_.ShowUserScreen()) return false;
  // A key, or an event (Ctrl-Break, termination), brings the page back; the event
  // is noticed once the page is there.
  host_.WaitKey();
  host_.HideUserScreen();
  PollEvents();
  return true;
}

// Steps back across a wrap to the last column of the row above; at the area's top left corner
// nothing is erased.
void TextScreen::EraseLastEchoed() {
  if (cursor_x_ > area_.x1) {
    --cursor_x_;
  } else if (cursor_y_ > area_.y1) {
    --cursor_y_;
    cursor_x_ = area_.x2;
  } else {
    return;
  }
  page_.Put(cursor_x_, cursor_y_, ' ', attr_);
}

std::string TextScreen::ReadLine() {
  if (runtime_.ErrorPending()) return {};
  std::string line;
  auto echo = [&](char c) {
    // The false returned at 126 characters also ends the Ctrl-F loop, which would otherwise never
    // finish on a full line.
    if (line.size() >= kMaxLine) return false;
    line.push_back(c);
    WriteChar(static_cast<uint8_t>(c));
    return true;
  };
  for (;;) {
    uint8_t key = ReadKeyboard();
    switch (key) {
      case 0:
        // The scan code must be taken here, or the next turn would read it as typing: Up, scan
        // code 72, would enter an "H".
        ReadKeyboard();  // extended keys take no part in line editing
        break;
      case 13:
        NewLine();
        previous_line_ = line;
        return line;
      case 8:
      case 19:  // Ctrl-S
        if (!line.empty()) {
          line.pop_back();
          EraseLastEchoed();
        }
        break;
      case 27:
      case 1:  // Ctrl-A
        while (!line.empty()) {
          line.pop_back();
          EraseLastEchoed();
        }
        break;
      case 4:  // Ctrl-D: one more character of the line typed before
        // The current length is the index into the old line: after "DIR", typing "A" and then
        // Ctrl-D adds "I".
        if (line.size() < previous_line_.size()) echo(previous_line_[line.size()]);
        break;
      case 6:  // Ctrl-F: all the rest of it
        while (line.size() < previous_line_.size() && echo(previous_line_[line.size()])) {
        }
        break;
      default:
        if (key >= 32) echo(static_cast<char>(key));
        break;
    }
  }
}

// The cut comes after Enter, so more characters may be echoed, and recalled by Ctrl-F, than are
// returned.
std::string TextScreen::ReadField(std::size_t capacity) {
  std::string line = ReadLine();
  if (line.size() > capacity) line.resize(capacity);
  return line;
}

uint8_t TextScreen::ReadAnswer() {
  std::string line = ReadLine();
  // An empty line also comes back while an I/O error is pending, so 13 is returned then too.
  if (line.empty()) return 13;
  return UpperCase(static_cast<uint8_t>(line[0]));
}

std::optional<int> TextScreen::ReadNumber() {
  // Without this check ReadLine would keep returning empty lines during an error and the loop
  // would never end.
  if (runtime_.ErrorPending()) return std::nullopt;
  for (;;) {
    std::string line = ReadLine();
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) continue;
    std::size_t end = line.find_first_of(" \t", start);
    std::string token = line.substr(start, end == std::string::npos ? end : end - start);
    const char* first = token.data();
    const char* last = token.data() + token.size();
    // One sign at most: a "+" may not be followed by a "-".
    if (*first == '+' && ++first != last && *first == '-') return std::nullopt;
    int value = 0;
    // from_chars takes a minus but no plus, hence the skip above. "+5" gives 5, while "12a" stops
    // short of last and 40000 fails the range test.
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || ptr != last || value < -32768 || value > 32767 || first == last)
      return std::nullopt;
    return value;
  }
}

// The destination must have room for PageSize() bytes, which is more than the visible cells use.
void TextScreen::CopyPageOut(uint8_t* destination) const {
  std::memcpy(destination, page_.Data(), VideoPage::kPageSize);
}

// Replaces characters and attributes alike; the cursor, area and current attribute stay.
void TextScreen::CopyPageIn(const uint8_t* source) {
  std::memcpy(page_.Data(), source, VideoPage::kPageSize);
}

void TextScreen::SetCursorShape(uint8_t start_line, uint8_t end_line) {
  cursor_start_ = start_line;
  cursor_end_ = end_line;
}

}  // namespace pelmorix
