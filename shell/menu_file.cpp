#include "shell/menu_file.h"

#include <algorithm>
#include <bit>
#include <string>

#include "platform/dos/pascal_file.h"
#include "platform/dos/update_lock.h"
#include "screen/file_exists.h"
#include "screen/window_presets.h"

namespace pelmorix {

MenuHeader HeaderOf(const MenuItem& slot) {
  return std::bit_cast<MenuHeader>(slot);
}

void SetHeader(MenuItem& slot, int16_t count) {
  // Starting from the slot's own bytes sends the 110 unused bytes back as they were loaded. A
  // count of 10 gives low byte 10 and high byte 0.
  MenuHeader header = HeaderOf(slot);
  header.Reserved = 0;
  header.CountLow = static_cast<uint8_t>(static_cast<uint16_t>(count) & 0xFF);
  header.CountHigh = static_cast<uint8_t>(static_cast<uint16_t>(count) >> 8);
  slot = std::bit_cast<MenuItem>(header);
}

void MenuFiles::ReadMenuFile() {
  RecordFile file(files_, runtime_, std::string(kMenuFileName), sizeof(MenuItem));
  file.Reset(OnFailure::kPending);
  if (runtime_.TakePendingError() != DosError::kNone) {
    // AppendMenuItem builds on this: without a file, its item becomes item 1 of a new one.
    table_.ItemCount = 0;
    return;
  }
  // The count is the low byte of the header's count field, taken alone as signed.
  file.ReadRecord(table_.MenuItems[0], OnFailure::kPending);
  int8_t count = 0;
  if (runtime_.TakePendingError() == DosError::kNone) {
    count = static_cast<int8_t>(HeaderOf(table_.MenuItems[0]).CountLow);
  }
  // A stored 12 becomes 10, and 0xFF, read as -1, becomes 0, so the loop stays within slots 1 to
  // 10.
  count = std::clamp<int8_t>(count, 0, MenuTable::kMaxItems);
  int8_t read = 0;
  while (read < count) {
    // A record that fails is not counted: with a count of 5 and a failure at item 4, ItemCount
    // ends as 3.
    file.ReadRecord(table_.MenuItems[read + 1], OnFailure::kPending);
    if (runtime_.TakePendingError() != DosError::kNone) break;
    ++read;
  }
  table_.ItemCount = read;
  // Every read error was taken above, so only a failing close stops here.
  file.Close(OnFailure::kStop);
}

void MenuFiles::WriteMenuFile() {
  StoreMenuFile(Report::kWritingLine);
}

void MenuFiles::StoreMenuFile(Report report) {
  int8_t count = std::clamp<int8_t>(table_.ItemCount, 0, MenuTable::kMaxItems);
  SetHeader(table_.MenuItems[0], count);
  RecordFile file(files_, runtime_, std::string(kMenuFileName), sizeof(MenuItem));
  file.Rewrite(OnFailure::kStop);
  if (report == Report::kWritingLine) {
    TextScreen& screen = toolkit_.Screen();
    screen.WriteText("Writing ");
    screen.WriteNumber(count);
    screen.WriteText(" records.");
    screen.NewLine();
  }
  // The header makes it count + 1 records: 3 items give 4 records, 452 bytes.
  for (int k = 0; k <= count; ++k) file.WriteRecord(table_.MenuItems[k], OnFailure::kStop);
  file.Close(OnFailure::kStop);
}

void MenuFiles::AppendMenuItem(const MenuItem& item) {
  UpdateLock lock(files_, runtime_, lock_wait_, kMenuFileName);
  if (!lock.Held()) {
    lock_wait_.TellNotSaved("The item was not saved.");
    return;
  }
  ReadMenuFile();
  if (table_.ItemCount >= MenuTable::kMaxItems) return;
  ++table_.ItemCount;
  table_.MenuItems[static_cast<std::size_t>(table_.ItemCount)] = item;
  WriteMenuFile();
}

ItemChange MenuFiles::ChangeMenuItem(int16_t n, void (*assign)(MenuItem&, std::string_view),
                                     std::string_view text) {
  UpdateLock lock(files_, runtime_, lock_wait_, kMenuFileName);
  if (!lock.Held()) {
    lock_wait_.TellNotSaved("The change was not saved.");
    return ItemChange::kNotSaved;
  }
  ReadMenuFile();
  if (n < 1 || n > table_.ItemCount) return ItemChange::kRecordGone;
  assign(table_.MenuItems[static_cast<std::size_t>(n)], text);
  StoreMenuFile(Report::kSilent);
  return ItemChange::kChanged;
}

void MenuFiles::ReadEditorFile() {
  if (!FileExists(files_, kEditorFileName)) {
    ShowEditorNotice(kDefineEditorNotice);
    runtime_.Halt(0);
  }
  TextFile file(files_, runtime_, std::string(kEditorFileName));
  file.Reset(OnFailure::kPending);
  if (runtime_.TakePendingError() != DosError::kNone) {
    ShowEditorNotice(kDefineEditorNotice);
    return;
  }
  editor_.EditorPath.Assign(
      file.ReadLine(decltype(editor_.EditorPath)::kCapacity, OnFailure::kStop));
  editor_.EditorExe.Assign(file.ReadLine(decltype(editor_.EditorExe)::kCapacity, OnFailure::kStop));
  file.Close(OnFailure::kStop);
}

void MenuFiles::WriteEditorFile() {
  // The setting is the whole file, so nothing of it needs reading first; the lock
  // keeps two nodes' rewrites apart all the same.
  UpdateLock lock(files_, runtime_, lock_wait_, kEditorFileName);
  if (!lock.Held()) {
    lock_wait_.TellNotSaved("The editor setting was not saved.");
    return;
  }
  TextFile file(files_, runtime_, std::string(kEditorFileName));
  file.Rewrite(OnFailure::kStop);
  toolkit_.Screen().ClearArea();
  file.WriteLine(editor_.EditorPath.View(), OnFailure::kStop);
  file.WriteLine(editor_.EditorExe.View(), OnFailure::kStop);
  file.Close(OnFailure::kStop);
}

void MenuFiles::OpenEditorNotice(Toolkit& toolkit) {
  toolkit.OpenWindow(NoticeBar({19, 10, 61, 10}, ""));
}

void MenuFiles::ShowEditorNotice(std::string_view text) {
  OpenEditorNotice(toolkit_);
  toolkit_.WriteMarked(1, 1, text);
  toolkit_.Screen().Pause(1500);
  toolkit_.CloseWindow();
}

}  // namespace pelmorix
