#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/terminal_look.h"
#include "platform/video/console_host.h"
#include "platform/video/video_page.h"

namespace pelmorix {

// The terminal's own strings for what a screen update needs, from its terminfo
// entry; "" (or a function giving "") where the terminal has none. Rows and
// columns are counted from 0.
struct TerminalCodes {
  std::function<std::string(int row, int column)> cursor_to;  // cup
  std::function<std::string(int column)> column_to;           // hpa
  std::function<std::string(int count)> forward;              // cuf
  // What follows a written character to show it count more times (rep without
  // its character).
  std::function<std::string(int count)> repeat;
  std::function<std::string(int colour)> foreground;  // setaf
  std::function<std::string(int colour)> background;  // setab
  std::string forward_one;                            // cuf1
  std::string clear;
  std::string plain;  // sgr0
  std::string bold, blink, reverse;
  std::string underline;  // smul; used only without colours
  std::string hide_cursor, show_cursor;
  std::string line_drawing_on, line_drawing_off;  // smacs, rmacs
  std::string margins_off, margins_on;            // rmam, smam
  std::string insert_one;                         // ich1, or ich with 1
  std::string insert_on, insert_off;              // smir, rmir
  bool auto_margins = false;                      // am: writing the last column wraps
  bool newline_glitch = false;                    // xenl: the wrap waits for the next character
  int colours = 0;                                // 16, 8 or 0
};

// Brings the terminal from what it shows to a new page with as few bytes as it
// can: one cursor move per run of changed cells (the shortest the terminal has,
// or the unchanged cells in between written again), one attribute change where
// the attribute changes (SGR parameters combined when the terminal's strings are
// all SGR sequences), the cursor moved and shown or hidden only when that changes.
class ScreenWriter {
 public:
  ScreenWriter(TerminalCodes codes, GlyphTable glyphs);

  // The terminal's size; the page is drawn at its top left.
  void Resize(int columns, int rows);
  // The terminal's contents, attributes, cursor and character set are unknown
  // (at start, after a child, after a notice): the next Update clears and
  // paints the whole page.
  void Forget();
  // Appends the bytes that make the terminal show page and cursor. A hidden cursor
  // that the terminal cannot hide is parked in the page's bottom right corner,
  // out of the way of what was written last.
  void Update(const VideoPage& page, const CursorState& cursor, std::string& out);
  // Appends the bytes that give a child a clean screen: attributes and character
  // set plain, the screen cleared in the terminal's own colours (not the page's
  // black, which is a strip of black on a light terminal), the cursor at the top
  // left and shown, whatever the page had.
  void HandOver(std::string& out);

 private:
  struct Pen {
    int foreground = -1;  // -1: the terminal's own colour
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool underline = false;
    bool operator==(const Pen&) const = default;
  };
  enum class Known { kUnknown, kOff, kOn };

  Pen PenOf(uint8_t attr) const;
  void MoveTo(int row, int column, const VideoPage& page, std::string& out);
  void SetPen(const Pen& pen, std::string& out);
  void PlainPen(std::string& out);
  void PutGlyph(uint8_t ch, std::string& out);
  bool ScrollsWhenWritten(int row, int column) const;
  void PutLastCell(int row, int column, const VideoPage& page, std::string& out);
  void Advance(int count);
  void SetCursorShown(bool shown, std::string& out);

  TerminalCodes codes_;
  GlyphTable glyphs_;
  bool sgr_combined_ = false;  // the attribute strings are SGR and can be joined
  std::array<std::string, 16> foreground_params_{}, background_params_{};
  std::string bold_param_, blink_param_, reverse_param_, underline_param_;
  bool uses_line_drawing_ = false;

  int columns_ = VideoPage::kColumns;
  int rows_ = VideoPage::kRows;
  VideoPage drawn_;
  bool drawn_valid_ = false;
  Pen pen_;
  bool pen_known_ = false;
  Known line_drawing_ = Known::kUnknown;
  Known cursor_shown_ = Known::kUnknown;
  int row_ = -1;  // the terminal's cursor; -1: not known
  int column_ = -1;
};

}  // namespace pelmorix
