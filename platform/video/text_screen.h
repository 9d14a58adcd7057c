#pragma once

// Area video: the PC's text-mode video page and the text-screen layer through
// which both programs write and read keys, with code page 437.
// Interface: video_page.h (the page), text_screen.h (this layer), cp437.h,
// pc_colours.h (the names of the 16 PC colours), console_host.h (the keyboard
// and the terminal behind the page).
// Host adapters: none; the page reaches a terminal through terminal/.
// Doubles: platform/doubles/page_text.h shows a page as text for tests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/program/runtime.h"
#include "platform/video/console_host.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// A rectangle of the screen in 1-based screen columns and rows.
struct TextArea {
  int x1 = 1, y1 = 1, x2 = VideoPage::kColumns, y2 = VideoPage::kRows;
  bool operator==(const TextArea&) const = default;
};

// The text-screen layer: all screen output and keyboard input of both programs.
// It keeps a current text area, to which cursor positioning, writing, clearing and
// scrolling are confined, and a current attribute. Texts are code-page-437 bytes;
// every byte is shown as its glyph, control bytes included.
class TextScreen {
 public:
  static constexpr std::size_t kMaxLine = 126;

  TextScreen(VideoPage& page, ConsoleHost& host, Runtime& runtime);

  // Text area and cursor; positions given to MoveCursor are relative to the area,
  // and one outside it is ignored.
  void SetArea(int x1, int y1, int x2, int y2);
  TextArea Area() const { return area_; }
  int AreaWidth() const { return area_.x2 - area_.x1 + 1; }
  int AreaHeight() const { return area_.y2 - area_.y1 + 1; }
  void MoveCursor(int column, int row);
  int CursorColumn() const { return cursor_x_ - area_.x1 + 1; }
  int CursorRow() const { return cursor_y_ - area_.y1 + 1; }

  // Colours. A foreground of 16 or more is value mod 16 with blink on.
  void SetForeground(int value);
  void SetBackground(int value);
  uint8_t CurrentAttr() const { return attr_; }
  void SetCurrentAttr(uint8_t attr) { attr_ = attr; }

  void ClearArea();
  void ClearToLineEnd();
  void WriteText(std::string_view cp437);
  void WriteChar(uint8_t ch);
  void WriteNumber(long value);
  void NewLine();

  // Keyboard. An extended key gives 0 and leaves its scan code as the next byte.
  uint8_t ReadKeyboard();
  // Whether a key is waiting, without taking it (a wait that Esc may end).
  bool KeyPressed();
  // Drops the keys typed so far, the second byte of an extended key included.
  void FlushKeyboard();
  // Only waits: keys typed meanwhile stay for the next reader.
  void Pause(uint32_t pause_ms);
  // Shows the user screen until a key is pressed (the key does nothing else),
  // then the page again. False, with nothing read, where the terminal keeps no
  // user screen.
  bool ShowUserScreen();

  // Line input at the cursor, echoed in the current attribute. At most kMaxLine
  // characters are taken. While an I/O error is pending nothing is read.
  std::string ReadLine();
  // A field of the given capacity keeps that many characters of the line.
  std::string ReadField(std::size_t capacity);
  // The first character of a line in upper case; 13 for Enter alone.
  uint8_t ReadAnswer();
  // A whole number from a line: leading blanks and empty lines are skipped, the
  // number ends at a blank or the line end, the rest of the line is dropped.
  // nullopt is the input error (characters that do not form a 16-bit number).
  std::optional<int> ReadNumber();

  // Direct screen services: the cell under the cursor, written without moving it;
  // the whole page copied out and back; the cursor shape as BIOS scan lines.
  uint8_t CharAtCursor() const { return page_.Char(cursor_x_, cursor_y_); }
  uint8_t AttrAtCursor() const { return page_.Attr(cursor_x_, cursor_y_); }
  void PutAtCursor(uint8_t ch, uint8_t attr) { page_.Put(cursor_x_, cursor_y_, ch, attr); }
  std::size_t PageSize() const { return VideoPage::kPageSize; }
  void CopyPageOut(uint8_t* destination) const;
  void CopyPageIn(const uint8_t* source);
  uint8_t CursorStartLine() const { return cursor_start_; }
  uint8_t CursorEndLine() const { return cursor_end_; }
  // Bit 5 of the start line switches the cursor off, as on the PC.
  void SetCursorShape(uint8_t start_line, uint8_t end_line);
  bool CursorVisible() const { return (cursor_start_ & 0x20) == 0; }

  // Shows the page now (the layer does so itself before waits).
  void Present();
  // Notices Ctrl-Break and termination raised by the host.
  void PollEvents();

  const VideoPage& Page() const { return page_; }
  ConsoleHost& Host() { return host_; }

 private:
  void PollTermination();
  bool OutputSkipped() const { return runtime_.ErrorPending() && !runtime_.Ending(); }
  void PutGlyph(uint8_t ch);
  void LineFeed();
  void ScrollUp();
  void EraseLastEchoed();
  void WriteLineRaw(std::string_view text);

  VideoPage& page_;
  ConsoleHost& host_;
  Runtime& runtime_;
  TextArea area_;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  uint8_t attr_ = VideoPage::kStartAttr;
  uint8_t cursor_start_ = 6;  // the colour adapter's default underline cursor
  uint8_t cursor_end_ = 7;
  int pending_scan_ = -1;
  std::string previous_line_;
};

uint8_t UpperCase(uint8_t ch);

}  // namespace pelmorix
