#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/dos/short_string.h"
#include "platform/program/runtime.h"
#include "screen/lock_wait_notice.h"
#include "screen/toolkit.h"

namespace pelmorix {

inline constexpr std::string_view kMenuFileName = "pelmorix.dat";
inline constexpr std::string_view kEditorFileName = "pelmorix.edt";
// The editor notice shown when no editor is defined (ten blanks in front).
inline constexpr std::string_view kDefineEditorNotice = "          Use Define Editor Option";

// One record of the menu item file and one slot of the menu item table.
struct MenuItem {
  uint8_t Reserved = 0;
  ShortString<64> Path;       // made current before the program runs, with its drive
  ShortString<12> ExeName;    // the program's 8.3 file name
  ShortString<17> Parameter;  // its command line, empty for none
  ShortString<15> MenuName;   // the name shown in the user menu
};
static_assert(sizeof(MenuItem) == 113);
static_assert(offsetof(MenuItem, Path) == 1);
static_assert(offsetof(MenuItem, ExeName) == 66);
static_assert(offsetof(MenuItem, Parameter) == 79);
static_assert(offsetof(MenuItem, MenuName) == 97);

// Record 0 of the menu item file: a zero byte, the item count as a little-endian
// 16-bit signed number, and 110 bytes that readers ignore.
struct MenuHeader {
  uint8_t Reserved = 0;
  uint8_t CountLow = 0;
  uint8_t CountHigh = 0;
  uint8_t Unused[110] = {};
};
static_assert(sizeof(MenuHeader) == sizeof(MenuItem));

// The header record as slot 0 holds it.
MenuHeader HeaderOf(const MenuItem& slot);
void SetHeader(MenuItem& slot, int16_t count);

// The menu item table, owned by the shell for its whole run. Slot 0 takes the
// header record; item k of the user menu is slot k. Slots above ItemCount are not
// in use.
struct MenuTable {
  static constexpr int8_t kMaxItems = 10;
  std::array<MenuItem, kMaxItems + 1> MenuItems{};
  int8_t ItemCount = 0;
};

// The external editor: its directory (with the drive) and its program file name.
struct EditorSetting {
  ShortString<64> EditorPath;
  ShortString<12> EditorExe;
};

// How a change of one field of an item came out.
enum class ItemChange { kChanged, kRecordGone, kNotSaved };

// Reading and writing pelmorix.dat and pelmorix.edt in the current directory.
class MenuFiles {
 public:
  // The lock wait shows and ends a change's wait for another node's lock, and
  // says when a change was given up.
  MenuFiles(DosFiles& files, Runtime& runtime, Toolkit& toolkit, MenuTable& table,
            EditorSetting& editor, LockWaitNotice& lock_wait)
      : files_(files),
        runtime_(runtime),
        toolkit_(toolkit),
        table_(table),
        editor_(editor),
        lock_wait_(lock_wait) {}

  // Loads the table. A file that cannot be opened gives no items and shows
  // nothing; the slots keep what they hold. A header count above 10 takes the first
  // ten items, a negative one none; a file that ends before its count keeps the
  // items read in full and counts only those. A failure to close is a run-time stop.
  void ReadMenuFile();
  // Writes the header and slots 1 to ItemCount as the whole file, after the line
  // "Writing n records." at the cursor. A failure to create, write or close is a
  // run-time stop; the file that was there stays whole.
  void WriteMenuFile();
  // Appends one item to the file as the other nodes left it: under the file's
  // lock the table is loaded again, the item appended and the file written as
  // WriteMenuFile writes it. When the file already holds ten items nothing is
  // written. Either way the table then holds the file as it is now. When the
  // wait for the lock is given up nothing is read or written, the message says
  // so, and the table is as it was.
  void AppendMenuItem(const MenuItem& item);
  // Changes one field of item n in the file as the other nodes left it: under the
  // file's lock the table is loaded again, the field set in slot n and the file
  // written whole, silently. kRecordGone, with nothing written, when the file no
  // longer holds item n; kNotSaved when the wait for the lock was given up (the
  // message has said so).
  ItemChange ChangeMenuItem(int16_t n, void (*assign)(MenuItem&, std::string_view),
                            std::string_view text);
  // Loads the editor setting. No openable pelmorix.edt: the notice, then the end
  // of the program with exit code 0; a file that does not open for reading: the
  // notice, and the setting keeps its values.
  void ReadEditorFile();
  // Writes the two lines of pelmorix.edt after blanking the current text area,
  // under the file's lock. A failure to create, write or close is a run-time stop.
  // When the wait for the lock is given up nothing is written and the message
  // says so.
  void WriteEditorFile();
  // The editor notice window with the text for 1.5 s.
  void ShowEditorNotice(std::string_view text);

  // The editor notice window, opened and left open (the parameter prompt uses it).
  static void OpenEditorNotice(Toolkit& toolkit);

 private:
  enum class Report { kWritingLine, kSilent };
  void StoreMenuFile(Report report);

  DosFiles& files_;
  Runtime& runtime_;
  Toolkit& toolkit_;
  MenuTable& table_;
  EditorSetting& editor_;
  LockWaitNotice& lock_wait_;
};

}  // namespace pelmorix
