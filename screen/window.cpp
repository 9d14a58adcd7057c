/*
 * Keeps a stack of framed windows, writes their marked text and lets the user choose one of their
 * lines. OpenWindow saves the page, area, attribute and cursor in a stack slot before it draws,
 * and CloseWindow puts them back, so windows close in the reverse order of opening. The window's
 * text is not stored: only its last choice and hot letters are, and ChooseLine works from these by
 * recolouring rows already on the screen. Cursor positions count from the current text area, which
 * makes the order of SetArea and MoveCursor matter throughout.
 */
#include <algorithm>
#include <string>

#include "platform/video/cp437.h"
#include "screen/menu_keys.h"
#include "screen/toolkit.h"

namespace pelmorix {

namespace {

// Frame characters in the order horizontal, vertical, top-left, top-right,
// bottom-right, bottom-left: single line, then double line.
constexpr uint8_t kFrameChars[2][6] = {
    {glyphs::kSingleHorizontal, glyphs::kSingleVertical, glyphs::kSingleTopLeft,
     glyphs::kSingleTopRight, glyphs::kSingleBottomRight, glyphs::kSingleBottomLeft},
    {glyphs::kDoubleHorizontal, glyphs::kDoubleVertical, glyphs::kDoubleTopLeft,
     glyphs::kDoubleTopRight, glyphs::kDoubleBottomRight, glyphs::kDoubleBottomLeft},
};

int16_t CountBars(std::string_view text) {
  return static_cast<int16_t>(std::count(text.begin(), text.end(), '|'));
}

// Column 80, row 25 becomes 0x184F: 79 in the low byte, 24 in the high.
int16_t Corner(int column, int row) {
  return static_cast<int16_t>(((row - 1) << 8) | (column - 1));
}

}  // namespace

// A letter's position in the result is the choice it selects. With "(" in the text only marked
// letters count, so header lines without a mark do not shift the numbering.
HotLetterString WindowHotLetters(std::string_view text) {
  HotLetterString letters;
  if (text.find('(') != std::string_view::npos) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] == '(') AddLetter(letters, UpperCase(static_cast<uint8_t>(text[i + 1])));
    return letters;
  }
  if (text.empty()) return letters;
  AddLetter(letters, static_cast<uint8_t>(text[0]));
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] != '|') continue;
    // The search may start at the end of the text or find only blanks; a last line like that adds
    // no letter.
    std::size_t j = text.find_first_not_of(' ', i + 1);
    if (j != std::string_view::npos) AddLetter(letters, UpperCase(static_cast<uint8_t>(text[j])));
  }
  return letters;
}

// "ab" at width 5 gets four blanks and ends 6 long, while a text of exactly the width gets one. A
// width of 0 or less cuts nothing short of the 80-character limit.
std::string FitText(std::string_view text, int16_t width) {
  constexpr std::size_t kMaxWidth = 80;
  std::string fitted(text.substr(0, kMaxWidth));
  int16_t length = static_cast<int16_t>(fitted.size());
  if (length > width && width > 0) {
    fitted.resize(static_cast<std::size_t>(width));
    return fitted;
  }
  for (int16_t value = length; value <= width && fitted.size() < kMaxWidth; ++value)
    fitted.push_back(' ');
  return fitted;
}

Toolkit::Toolkit(TextScreen& screen, Heap& heap, Runtime& runtime)
    : screen_(screen), heap_(heap), runtime_(runtime) {
  // One video page on every host, so choosing the screen source is nothing more.
  windows_.Count = 0;
  screen_.SetArea(1, 1, VideoPage::kColumns, VideoPage::kRows);
}

void Toolkit::OpenWindow(const WindowSetup& setup) {
  // With all slots taken nothing is saved or drawn.
  if (windows_.Count >= WindowStack::kSlots) return;

  // The copy is taken before the window is pushed, so that a stop for a full heap
  // never leaves a window without its copy on the stack.
  std::size_t page_size = screen_.PageSize();
  auto* copy = static_cast<uint8_t*>(heap_.Allocate(page_size));
  if (copy == nullptr) runtime_.RunError(DosError::kHeapOverflow, "OpenWindow");
  screen_.CopyPageOut(copy);

  TextWindow& window = windows_.Slots[windows_.Count];
  ++windows_.Count;
  const TextArea& inside = setup.area;
  window.X1 = static_cast<int16_t>(inside.x1);
  window.Y1 = static_cast<int16_t>(inside.y1);
  window.X2 = static_cast<int16_t>(inside.x2);
  window.Y2 = static_cast<int16_t>(inside.y2);
  window.HeaderLines = setup.header_lines;
  window.FrameStyle = std::clamp<int16_t>(setup.frame_style, 0, 2);
  window.Foreground = setup.foreground;
  window.MarkForeground = setup.mark_foreground;
  window.Background = setup.background;
  window.BarBackground = setup.bar_background;
  window.FrameForeground = setup.frame_foreground;
  window.FrameBackground = setup.frame_background;
  // "Pick one|Add|Delete" with one header line has two bars, so the last choice is 2 - 1 = 1: Add
  // is 0 and Delete is 1.
  window.LastChoice = static_cast<int16_t>(CountBars(setup.text) - setup.header_lines);
  window.HotLetters = WindowHotLetters(setup.text);

  // Read before the first SetArea below, which replaces the area these values describe.
  TextArea area = screen_.Area();
  window.SavedAttr = screen_.CurrentAttr();
  window.SavedX = static_cast<int16_t>(screen_.CursorColumn());
  window.SavedY = static_cast<int16_t>(screen_.CursorRow());
  window.SavedAreaMin = Corner(area.x1, area.y1);
  window.SavedAreaMax = Corner(area.x2, area.y2);
  window.ScreenCopy = copy;

  // The frame lies one cell outside the window's own area, so it is drawn in whole-screen
  // coordinates before the area shrinks to the inside.
  screen_.SetArea(1, 1, VideoPage::kColumns, VideoPage::kRows);
  if (window.FrameStyle != 0) {
    screen_.SetForeground(setup.frame_foreground);
    screen_.SetBackground(setup.frame_background);
    DrawFrame(window.X1 - 1, window.Y1 - 1, window.X2 + 1, window.Y2 + 1, window.FrameStyle);
  }
  screen_.SetArea(window.X1, window.Y1, window.X2, window.Y2);
  screen_.SetForeground(setup.foreground);
  screen_.SetBackground(setup.background);
  screen_.ClearArea();
  // WriteMarked takes its colours from the top of the stack, which is this window since Count was
  // raised above.
  if (!setup.text.empty()) WriteMarked(1, 1, setup.text);
}

// The saved page covers the whole screen, so whatever was drawn anywhere since the window opened
// disappears with it. With no window open the call does nothing.
void Toolkit::CloseWindow() {
  TextWindow* window = windows_.Top();
  if (window == nullptr) return;
  screen_.SetArea(1, 1, VideoPage::kColumns, VideoPage::kRows);
  screen_.CopyPageIn(window->ScreenCopy);
  heap_.Free(window->ScreenCopy, screen_.PageSize());
  window->ScreenCopy = nullptr;

  // Undoes Corner: 0x184F gives column 0x4F + 1 = 80 and row 0x18 + 1 = 25. The area comes back
  // before the cursor, whose saved position is relative to it.
  screen_.SetArea((window->SavedAreaMin & 0xFF) + 1, ((window->SavedAreaMin >> 8) & 0xFF) + 1,
                  (window->SavedAreaMax & 0xFF) + 1, ((window->SavedAreaMax >> 8) & 0xFF) + 1);
  screen_.SetCurrentAttr(window->SavedAttr);
  screen_.MoveCursor(window->SavedX, window->SavedY);
  --windows_.Count;
}

// "}" returns to the window's own foreground, not to the colour in force before "{". A text that
// ends inside a mark leaves the mark colour current.
void Toolkit::WriteMarked(int16_t x, int16_t y, std::string_view text) {
  const TextWindow* window = windows_.Top();
  if (window == nullptr || text.empty()) return;
  screen_.MoveCursor(x, y);
  for (char c : text) {
    switch (c) {
      case '|':
        screen_.NewLine();
        break;
      case '{':
        screen_.SetForeground(window->MarkForeground);
        break;
      case '}':
        screen_.SetForeground(window->Foreground);
        break;
      default:
        screen_.WriteChar(static_cast<uint8_t>(c));
        break;
    }
  }
}

// Centres in the current text area without looking at the window stack; an empty text leaves the
// row uncleared. The text has to fit the width, or the column falls below 1.
void Toolkit::WriteCentered(int16_t row, std::string_view text) {
  if (text.empty()) return;
  screen_.MoveCursor(1, row);
  screen_.ClearToLineEnd();
  // Width 40 and 11 characters give 29 / 2 + 1 = 15: 14 free cells on the left, and the odd one
  // goes to the right.
  int column = (AreaWidth() - static_cast<int>(text.size())) / 2 + 1;
  screen_.MoveCursor(column, row);
  screen_.WriteText(text);
}

int16_t Toolkit::ChooseLine(int16_t start, MenuSideKeys* side_keys) {
  const TextWindow* window = windows_.Top();
  if (window == nullptr) return kMenuEscape;
  int16_t last = window->LastChoice;
  int16_t n = std::max<int16_t>(0, std::min(start, last));
  for (;;) {
    // Rows count from 1 and the header lines come first: with one header line, choice 0 is on row
    // 2.
    int16_t row = static_cast<int16_t>(n + window->HeaderLines + 1);
    HighlightRow(row);
    uint8_t key = UpperCase(GetKey());
    if (side_keys != nullptr && side_keys->TakeMenuKey(key)) continue;
    UnhighlightRow(row);
    MenuKeyResult step = MenuKey(key, last, window->HotLetters, n);
    if (step.result) return *step.result;
    n = step.current;
  }
}

void Toolkit::HighlightRow(int16_t row) {
  if (const TextWindow* window = windows_.Top()) PaintRow(row, window->BarBackground);
}

void Toolkit::UnhighlightRow(int16_t row) {
  if (const TextWindow* window = windows_.Top()) PaintRow(row, window->Background);
}

// The corners may come in either order; they are sorted first because the loops run only upwards.
// Style 1 is the single line, 2 and above the double, and 0 or less draws nothing.
void Toolkit::DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style) {
  if (style <= 0) return;
  const uint8_t* chars = kFrameChars[style >= 2 ? 1 : 0];
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  auto put = [&](int column, int row, uint8_t ch) {
    screen_.MoveCursor(column, row);
    screen_.WriteChar(ch);
  };
  auto horizontal_line = [&](int row, uint8_t left, uint8_t right) {
    put(x1, row, left);
    for (int column = x1 + 1; column <= x2 - 1; ++column) put(column, row, chars[0]);
    put(x2, row, right);
  };
  horizontal_line(y1, chars[2], chars[3]);
  horizontal_line(y2, chars[5], chars[4]);
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    put(x1, row, chars[1]);
    put(x2, row, chars[1]);
  }
}

// Recolours the full width, blanks included, and unlike PaintItem does not put the cursor back.
void Toolkit::PaintRow(int16_t row, int16_t colour) {
  // Only three colour bits are used, so colour 10 paints as 2 (0x20). Bit 7 of the attribute
  // survives the 0x8F mask, so a highlight that set it could not be taken off by painting the old
  // background.
  uint8_t background = static_cast<uint8_t>((colour & 7) << 4);
  for (int column = 1; column <= AreaWidth(); ++column) {
    screen_.MoveCursor(column, row);
    screen_.PutAtCursor(screen_.CharAtCursor(),
                        static_cast<uint8_t>((screen_.AttrAtCursor() & 0x8F) | background));
  }
}

// Bit 5 of the start line switches the cursor off and leaves its shape readable: 6 becomes 0x26,
// and ShowCursor's mask brings back 6. Repeating either call changes nothing more.
void Toolkit::HideCursor() {
  screen_.SetCursorShape(screen_.CursorStartLine() | 0x20, screen_.CursorEndLine());
}

void Toolkit::ShowCursor() {
  screen_.SetCursorShape(screen_.CursorStartLine() & 0x1F, screen_.CursorEndLine());
}

}  // namespace pelmorix
