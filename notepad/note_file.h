#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/dos_files.h"
#include "platform/dos/lock_wait.h"
#include "platform/dos/short_string.h"
#include "platform/program/runtime.h"
#include "platform/video/text_screen.h"

namespace pelmorix {

// One note: a record of 312 bytes, the same in memory and in the message file.
struct Note {
  uint8_t Reserved = 0;  // written as 0, ignored on reading
  ShortString<255> Text;
  ShortString<17> Date;
  ShortString<25> Topic;
  ShortString<10> Time;
};
static_assert(sizeof(Note) == 312);
static_assert(offsetof(Note, Text) == 1);
static_assert(offsetof(Note, Date) == 257);
static_assert(offsetof(Note, Topic) == 275);
static_assert(offsetof(Note, Time) == 301);

// The header record, the first of the file, as it lies in slot 0 of the table.
struct NoteHeader {
  uint8_t Reserved = 0;
  // The number of notes, 16-bit signed little-endian; readers take the low byte.
  uint8_t CountLow = 0;
  uint8_t CountHigh = 0;
  uint8_t Unused[309] = {};
};
static_assert(sizeof(NoteHeader) == sizeof(Note));
static_assert(offsetof(NoteHeader, CountLow) == 1);

inline constexpr int8_t MaxNotes = 10;

// The message file "pelmorix.msg" in the current directory and the notes in memory:
// slot 0 of NoteTable holds the header's image, slots 1 to NoteCount the notes,
// oldest first. Slots above NoteCount hold stale contents never shown or written.
class MessageFile {
 public:
  static constexpr std::string_view kFileName = "pelmorix.msg";

  // The lock wait is how a change waits for another node's lock on the file.
  MessageFile(DosFiles& files, Runtime& runtime, TextScreen& screen, LockWait& lock_wait)
      : files_(files), runtime_(runtime), screen_(screen), lock_wait_(lock_wait) {}
  MessageFile(const MessageFile&) = delete;
  MessageFile& operator=(const MessageFile&) = delete;

  // Fills the table from the file. A file that cannot be opened (missing,
  // read-only, a directory), or an error already pending, gives no notes. A file
  // shorter than its header announces stops the program with run-time error 100.
  // A count below 0 gives no notes; one above MaxNotes gives the first MaxNotes.
  void ReadNoteFile();
  // Writes the header and notes 1 to NoteCount, reporting "Writing n records." at
  // the cursor. Any failure stops the program; the old file stays whole until the
  // new one is complete.
  void WriteNoteFile();
  // Adds one note to the file as the other nodes left it: under the file's lock
  // the file is read again, the note appended and the file written (reporting
  // "Writing n records."). When the file already holds MaxNotes notes nothing is
  // written. Either way the table then holds the file as it is now. False when
  // the wait for the lock was given up: nothing was read or written, and the
  // table is as it was.
  bool AddNoteToFile(const Note& note);
  // Erases the notes of the table from the file, under its lock. Notes that other
  // nodes added since the table was read stay: the file is written with those
  // alone, silently. With none left the file is deleted; a failure to delete is
  // left pending, for ReadNoteFile to take. False, with nothing changed, when the
  // wait for the lock was given up.
  bool EraseNoteFile();

  std::array<Note, MaxNotes + 1> NoteTable{};
  int8_t NoteCount = 0;

 private:
  enum class Report { kWritingLine, kSilent };
  void StoreNotes(Report report);

  DosFiles& files_;
  Runtime& runtime_;
  TextScreen& screen_;
  LockWait& lock_wait_;
};

// The count in a header image: the low byte, signed. The high byte is not read.
int8_t HeaderCount(const Note& slot);
// Stores the count sign-extended to 16 bits, low byte first.
void SetHeaderCount(Note& slot, int16_t count);

}  // namespace pelmorix
