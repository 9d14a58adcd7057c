#include "notepad/note_file.h"

#include <bit>
#include <cstring>
#include <string>

#include "platform/dos/pascal_file.h"
#include "platform/dos/update_lock.h"

namespace pelmorix {

int8_t HeaderCount(const Note& slot) {
  return static_cast<int8_t>(std::bit_cast<NoteHeader>(slot).CountLow);
}

void SetHeaderCount(Note& slot, int16_t count) {
  NoteHeader header = std::bit_cast<NoteHeader>(slot);
  auto bits = static_cast<uint16_t>(count);
  header.CountLow = static_cast<uint8_t>(bits & 0xFF);
  header.CountHigh = static_cast<uint8_t>(bits >> 8);
  slot = std::bit_cast<Note>(header);
}

void MessageFile::ReadNoteFile() {
  RecordFile file(files_, runtime_, std::string(kFileName), sizeof(Note));
  file.Reset(OnFailure::kPending);
  if (runtime_.TakePendingError() != DosError::kNone) {
    NoteCount = 0;
    return;
  }
  file.ReadRecord(NoteTable[0], OnFailure::kStop);
  // The table has room for MaxNotes notes: a larger count reads that many, and a
  // negative one none, so that no slot beyond the table is ever filled.
  int8_t count = HeaderCount(NoteTable[0]);
  NoteCount = count < 0 ? 0 : (count > MaxNotes ? MaxNotes : count);
  for (int k = 1; k <= NoteCount; ++k) file.ReadRecord(NoteTable[k], OnFailure::kStop);
  file.Close(OnFailure::kStop);
}

void MessageFile::WriteNoteFile() {
  StoreNotes(Report::kWritingLine);
}

void MessageFile::StoreNotes(Report report) {
  NoteTable[0].Reserved = 0;
  SetHeaderCount(NoteTable[0], NoteCount);
  // Written beside the old file and put in its place only when closed, so that a
  // failure leaves the old file whole; DOS would truncate it first.
  RecordFile file(files_, runtime_, std::string(kFileName), sizeof(Note));
  file.Rewrite(OnFailure::kStop);
  if (report == Report::kWritingLine) {
    screen_.WriteText("Writing ");
    screen_.WriteNumber(NoteCount);
    screen_.WriteText(" records.");
    screen_.NewLine();
  }
  for (int k = 0; k <= NoteCount; ++k) {
    NoteTable[k].Reserved = 0;
    file.WriteRecord(NoteTable[k], OnFailure::kStop);
  }
  file.Close(OnFailure::kStop);
}

bool MessageFile::AddNoteToFile(const Note& note) {
  UpdateLock lock(files_, runtime_, lock_wait_, kFileName);
  if (!lock.Held()) return false;
  ReadNoteFile();
  if (NoteCount >= MaxNotes) return true;
  NoteTable[++NoteCount] = note;
  WriteNoteFile();
  return true;
}

bool MessageFile::EraseNoteFile() {
  UpdateLock lock(files_, runtime_, lock_wait_, kFileName);
  if (!lock.Held()) return false;
  const std::array<Note, MaxNotes + 1> seen = NoteTable;
  const int8_t seen_count = NoteCount;
  ReadNoteFile();
  // Notes have no identity but their bytes: a note of the file now that matches
  // one of those seen (each seen note used once) is one the operator chose to
  // erase; the others came from other nodes meanwhile.
  std::array<bool, MaxNotes + 1> matched{};
  int8_t kept = 0;
  for (int k = 1; k <= NoteCount; ++k) {
    bool erased = false;
    for (int j = 1; j <= seen_count && !erased; ++j) {
      if (!matched[j] && std::memcmp(&seen[j], &NoteTable[k], sizeof(Note)) == 0) {
        matched[j] = erased = true;
      }
    }
    if (!erased) NoteTable[++kept] = NoteTable[k];
  }
  if (kept > 0) {
    NoteCount = kept;
    StoreNotes(Report::kSilent);
    return true;
  }
  RecordFile file(files_, runtime_, std::string(kFileName), sizeof(Note));
  file.Erase(OnFailure::kPending);
  return true;
}

}  // namespace pelmorix
