/*
 * Draws a one-row menu bar, runs its key loop and reads keys for the toolkit. An item is known by
 * its index: the count of "|" gives the last one, the spacing turns an index into a column, and a
 * hot letter's position in its string is the index it chooses. InitBarMenu has to fill and draw a
 * BarMenu before RunBarMenu gets it, because highlighting recolours characters already on the
 * screen and no item text is kept.
 */
#include <algorithm>

#include "screen/menu_keys.h"
#include "screen/toolkit.h"

namespace pelmorix {

// "{F}ile|{E}dit" gives "FE", so E chooses item 1. Once a "{" occurs, only marked letters count,
// and one mark per item keeps letters and indexes in step.
HotLetterString BarHotLetters(std::string_view items) {
  HotLetterString letters;
  if (items.find('{') != std::string_view::npos) {
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i] == '{') AddLetter(letters, UpperCase(static_cast<uint8_t>(items[i + 1])));
    return letters;
  }
  if (items.empty()) return letters;
  AddLetter(letters, static_cast<uint8_t>(items[0]));
  for (std::size_t i = 1; i + 1 < items.size(); ++i)
    if (items[i] == '|') AddLetter(letters, UpperCase(static_cast<uint8_t>(items[i + 1])));
  return letters;
}

int16_t ItemColumn(const BarMenu& menu, int16_t i) {
  i = std::max<int16_t>(0, std::min(i, menu.LastItem));
  return static_cast<int16_t>(menu.Spacing * i + menu.StartColumn);
}

void Toolkit::InitBarMenu(BarMenu& menu, const BarMenuSetup& setup) {
  const int16_t row = setup.row;
  const std::string_view items = setup.items;
  menu.Row = row;
  menu.StartColumn = setup.start_column == 0 ? 1 : setup.start_column;
  menu.Foreground = setup.foreground;
  menu.HotForeground = setup.hot_foreground;
  menu.Background = setup.background;
  menu.BarBackground = setup.bar_background;
  int16_t bars = static_cast<int16_t>(std::count(items.begin(), items.end(), '|'));
  if (setup.spacing != 0) {
    menu.Spacing = setup.spacing;
  } else {
    int16_t item_count = static_cast<int16_t>(bars + 1);
    // With width 80, start column 1 and four items this is 79 / 4 = 19, so the items start at
    // columns 1, 20, 39 and 58.
    menu.Spacing = static_cast<int16_t>((AreaWidth() - menu.StartColumn) / item_count);
  }
  menu.LastItem = bars;
  menu.HotLetters = BarHotLetters(items);

  uint8_t saved_attr = screen_.CurrentAttr();
  int saved_column = screen_.CursorColumn();
  int saved_row = screen_.CursorRow();
  screen_.SetForeground(setup.foreground);
  screen_.SetBackground(setup.background);
  // The bottom-right cell of the area is never written, so the area never scrolls.
  screen_.MoveCursor(1, row);
  int blanks = AreaWidth() - (row == AreaHeight() ? 1 : 0);
  // The blanks also end an item's highlight, since PaintToBlank stops at the first one.
  for (int k = 0; k < blanks; ++k) screen_.WriteChar(' ');
  screen_.MoveCursor(menu.StartColumn, row);
  int16_t k = 0;
  for (char c : items) {
    switch (c) {
      case '{':
        screen_.SetForeground(setup.hot_foreground);
        break;
      case '}':
        screen_.SetForeground(setup.foreground);
        break;
      case '|':
        ++k;
        screen_.MoveCursor(k * menu.Spacing + menu.StartColumn, row);
        break;
      default:
        screen_.WriteChar(static_cast<uint8_t>(c));
        break;
    }
  }
  screen_.MoveCursor(saved_column, saved_row);
  screen_.SetCurrentAttr(saved_attr);
}

int16_t Toolkit::RunBarMenu(const BarMenu& menu, int16_t start, MenuSideKeys* side_keys) {
  int16_t n = std::max<int16_t>(start, 0);
  for (;;) {
    HighlightItem(menu, n);
    uint8_t key = UpperCase(GetKey());
    if (side_keys != nullptr && side_keys->TakeMenuKey(key)) continue;
    // Taken off before the key is acted on, so neither a move nor a return leaves the old item
    // highlighted.
    UnhighlightItem(menu, n);
    MenuKeyResult step = MenuKey(key, menu.LastItem, menu.HotLetters, n);
    if (step.result) return *step.result;
    n = step.current;
  }
}

void Toolkit::PaintItem(const BarMenu& menu, int16_t i, int16_t colour) {
  int saved_column = screen_.CursorColumn();
  int saved_row = screen_.CursorRow();
  screen_.MoveCursor(ItemColumn(menu, i), menu.Row);
  PaintToBlank(colour);
  screen_.MoveCursor(saved_column, saved_row);
}

void Toolkit::HighlightItem(const BarMenu& menu, int16_t i) {
  PaintItem(menu, i, menu.BarBackground);
}

void Toolkit::UnhighlightItem(const BarMenu& menu, int16_t i) {
  PaintItem(menu, i, menu.Background);
}

void Toolkit::PaintToBlank(int16_t colour) {
  // Colour 4 over attribute 0x1F keeps 0x0F and adds 0x40, giving 0x4F: the foreground stays, so a
  // hot letter keeps its colour.
  uint8_t background = static_cast<uint8_t>(colour * 16);
  while (screen_.CharAtCursor() != ' ') {
    screen_.PutAtCursor(screen_.CharAtCursor(),
                        static_cast<uint8_t>((screen_.AttrAtCursor() & 0x8F) | background));
    int column = screen_.CursorColumn();
    // An item that reaches the right edge has no blank after it to stop at.
    if (column >= AreaWidth()) break;
    screen_.MoveCursor(column + 1, screen_.CursorRow());
  }
}

uint8_t Toolkit::GetKey() {
  uint8_t key = screen_.ReadKeyboard();
  if (key != 0) return key;
  // F1 arrives as 0 and then 59, and 59 + 128 is kF1, 187.
  return static_cast<uint8_t>(screen_.ReadKeyboard() + 128);
}

// After F1 the 59 stays pending, and the next GetKey would return it as ";".
void Toolkit::WaitKey() {
  screen_.ReadKeyboard();
}

void Toolkit::WaitWholeKey() {
  GetKey();
}

}  // namespace pelmorix
