#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/short_string.h"
#include "platform/memory/heap.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"
#include "screen/bar_menu_setup.h"
#include "screen/menu_side_keys.h"
#include "screen/window_setup.h"

namespace pelmorix {

// Key codes from GetKey: an extended key is its scan code plus 128, modulo 256.
namespace keys {
constexpr uint8_t kTab = 9;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kShiftTab = 143;
constexpr uint8_t kF1 = 187;
constexpr uint8_t kHome = 199;
constexpr uint8_t kUp = 200;
constexpr uint8_t kPgUp = 201;
constexpr uint8_t kLeft = 203;
constexpr uint8_t kRight = 205;
constexpr uint8_t kEnd = 207;
constexpr uint8_t kDown = 208;
constexpr uint8_t kPgDn = 209;
constexpr uint8_t kAltF5 = 236;  // scan code 108
}  // namespace keys

// What the menus return besides a chosen index.
constexpr int16_t kMenuEscape = -1;
constexpr int16_t kMenuHelp = 187;

using HotLetterString = ShortString<20>;

// A framed rectangle of the screen with its own colours and initial text. Opening
// it saves the whole screen, closing it puts the screen back with the text area,
// attribute and cursor that were in force before.
struct TextWindow {
  int16_t X1 = 0;
  int16_t Y1 = 0;
  int16_t X2 = 0;
  int16_t Y2 = 0;
  int16_t HeaderLines = 0;
  int16_t FrameStyle = 0;
  int16_t Foreground = 0;
  int16_t MarkForeground = 0;
  int16_t Background = 0;
  int16_t BarBackground = 0;
  int16_t FrameForeground = 0;
  int16_t FrameBackground = 0;
  int16_t LastChoice = 0;
  HotLetterString HotLetters;
  uint8_t SavedAttr = 0;
  int16_t SavedX = 0;
  int16_t SavedY = 0;
  int16_t SavedAreaMin = 0;  // zero-based corner: column in the low byte, row in the high
  int16_t SavedAreaMax = 0;
  uint8_t* ScreenCopy = nullptr;  // the whole page, owned, from the program's heap
};

// The open windows: slot k (counting from 1) holds the k-th open window.
struct WindowStack {
  static constexpr int16_t kSlots = 10;
  std::array<TextWindow, kSlots> Slots{};
  int16_t Count = 0;

  TextWindow* Top() { return Count > 0 ? &Slots[Count - 1] : nullptr; }
  const TextWindow* Top() const { return Count > 0 ? &Slots[Count - 1] : nullptr; }
};

// A one-row horizontal menu with evenly spaced items and hot letters.
struct BarMenu {
  int16_t Row = 0;
  int16_t Spacing = 0;
  int16_t StartColumn = 0;
  int16_t LastItem = 0;
  int16_t Foreground = 0;
  int16_t HotForeground = 0;
  int16_t Background = 0;
  int16_t BarBackground = 0;
  HotLetterString HotLetters;
};

// Hot letters of a window text: the letters after "(", else the first character
// unconverted and the first non-blank character after each "|".
HotLetterString WindowHotLetters(std::string_view text);
// Hot letters of a bar's items: the letters after "{", else the first character
// unconverted and the character right after each "|".
HotLetterString BarHotLetters(std::string_view items);

// The column where item i of a bar starts; i is clamped to the bar's items.
int16_t ItemColumn(const BarMenu& menu, int16_t i);

// A text cut to a column width, or filled with blanks to one more than the width,
// never beyond 80 characters.
std::string FitText(std::string_view text, int16_t width);

// The screen toolkit of a program: windows, bar menus, key input and the small
// screen utilities, all drawn through the program's text-screen layer. Building it
// is the toolkit's start-up: no window open and the text area the whole screen.
// Window screen copies come from the heap given here.
class Toolkit {
 public:
  Toolkit(TextScreen& screen, Heap& heap, Runtime& runtime);
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  TextScreen& Screen() { return screen_; }
  const WindowStack& Windows() const { return windows_; }
  // True from the moment the program starts ending: windows are left as they are.
  bool ProgramEnding() const { return runtime_.Ending(); }

  // Windows. WriteMarked, WriteCentered, ChooseLine and the row highlights act on
  // the top window.
  void OpenWindow(const WindowSetup& setup);
  void CloseWindow();
  void WriteMarked(int16_t x, int16_t y, std::string_view text);
  void WriteCentered(int16_t row, std::string_view text);
  // side_keys, when given, are offered every key first.
  int16_t ChooseLine(int16_t start, MenuSideKeys* side_keys = nullptr);
  void HighlightRow(int16_t row);
  void UnhighlightRow(int16_t row);

  // Screen utilities, on the current text area.
  void DrawFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style);
  void PaintRow(int16_t row, int16_t colour);
  void HideCursor();
  void ShowCursor();
  int16_t AreaWidth() const { return static_cast<int16_t>(screen_.AreaWidth()); }
  int16_t AreaHeight() const { return static_cast<int16_t>(screen_.AreaHeight()); }

  // Bar menus. InitBarMenu builds the menu and draws it at once; spacing 0 asks
  // for the spacing that spreads the items over the area.
  void InitBarMenu(BarMenu& menu, const BarMenuSetup& setup);
  int16_t RunBarMenu(const BarMenu& menu, int16_t start, MenuSideKeys* side_keys = nullptr);
  void HighlightItem(const BarMenu& menu, int16_t i);
  void UnhighlightItem(const BarMenu& menu, int16_t i);
  void PaintToBlank(int16_t colour);

  // Keys: GetKey folds an extended key into one byte; WaitKey discards one byte,
  // leaving an extended key's scan code pending; WaitWholeKey discards a whole key,
  // for a wait after which a pending scan code would be taken for a hot letter.
  uint8_t GetKey();
  void WaitKey();
  void WaitWholeKey();

 private:
  void PaintItem(const BarMenu& menu, int16_t i, int16_t colour);

  TextScreen& screen_;
  Heap& heap_;
  Runtime& runtime_;
  WindowStack windows_;
};

}  // namespace pelmorix
