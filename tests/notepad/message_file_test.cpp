#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/notepad/notepad_rig.h"

namespace pelmorix {
namespace {

constexpr KeyStroke kDown{0, scan::kDown}, kEnter{13};

// Enter on the main menu's second item, then the topic and the text.
void EnterNote(NotepadRig& rig, const std::string& topic, const std::string& text) {
  rig.Keys({kDown, kEnter});
  rig.console.Type(topic).Enter().Type(text).Enter();
}

std::string TwoNotes() {
  return HeaderRecord(2) + NoteRecord("first", "Monday 01/05/04", "One", "09:05:07") +
         NoteRecord("second", "Monday 01/05/04", "Two", "09:05:08");
}

// A field of record k of the file: the characters its length byte counts.
std::string Field(const std::string& file, int record, std::size_t offset) {
  std::size_t at = static_cast<std::size_t>(record) * 312 + offset;
  if (file.size() <= at) return "<missing>";
  return file.substr(at + 1, static_cast<unsigned char>(file[at]));
}

TEST(MessageFile, TheFirstNoteMakesTwoRecordsByteForByte) {
  NotepadRig rig;
  EnterNote(rig, "Shopping", "Milk and bread");
  EXPECT_EQ(rig.Run(), std::nullopt);
  std::string file = rig.File();
  EXPECT_EQ(file.size(), 624u);
  EXPECT_EQ(file, HeaderRecord(1) +
                      NoteRecord("Milk and bread", "Monday 01/05/04", "Shopping", "09:05:07"));
  EXPECT_EQ(rig.dir.EntryCount(), 1);
}

TEST(MessageFile, TheTenthNoteMakesElevenRecordsAndThenEnterDoesNothing) {
  NotepadRig rig;
  const std::string nine = MessageFileOf(9);
  rig.Write("pelmorix.msg", nine);
  EnterNote(rig, "Ten", "the tenth");
  rig.Keys({kEnter});  // the bar stays on Enter: with ten notes nothing opens
  EXPECT_EQ(rig.Run(), std::nullopt);
  std::string file = rig.File();
  ASSERT_EQ(file.size(), 11u * 312);
  EXPECT_EQ(file.substr(0, 312), HeaderRecord(10));
  EXPECT_EQ(file.substr(312, 9 * 312), nine.substr(312));
  EXPECT_EQ(Field(file, 10, 275), "Ten");
  EXPECT_EQ(Showing(rig.LastWait()), "menu on Enter");
  EXPECT_EQ(rig.LastWait(), rig.console.Snapshots().at(rig.console.Snapshots().size() - 2).page);
}

TEST(MessageFile, WhatATypedNoteStores) {
  struct Row {
    const char* what;
    DosDateTime now;
    std::string topic, text;
    std::string date, stored_topic, stored_text;
  };
  const DosDateTime wednesday{2004, 1, 7, 3, 23, 59, 59, 99};
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const std::string long_line(130, 'x');
  const Row rows[] = {
      {"a Wednesday keeps 17 characters of the date", wednesday, "t", "x", "Wednesday 01/07/0", "t",
       "x"},
      {"a topic of 30 keeps 25", AMonday(), thirty, "", "Monday 01/05/04", thirty.substr(0, 25),
       ""},
      {"a line takes at most 126 characters", AMonday(), long_line, long_line, "Monday 01/05/04",
       long_line.substr(0, 25), long_line.substr(0, 126)},
      {"bars and braces are stored as typed", AMonday(), "a{b}c", "x|y{z}w", "Monday 01/05/04",
       "a{b}c", "x|y{z}w"},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    rig.clock.Set(row.now);
    EnterNote(rig, row.topic, row.text);
    EXPECT_EQ(rig.Run(), std::nullopt) << row.what;
    std::string file = rig.File();
    EXPECT_EQ(file.size(), 624u) << row.what;
    EXPECT_EQ(Field(file, 1, 257), row.date) << row.what;
    EXPECT_EQ(Field(file, 1, 275), row.stored_topic) << row.what;
    EXPECT_EQ(Field(file, 1, 1), row.stored_text) << row.what;
  }
}

TEST(MessageFile, TheNewNoteWindowShowsTheWholeWednesdayDate) {
  NotepadRig rig;
  rig.clock.Set(DosDateTime{2004, 1, 7, 3, 0, 0, 0, 0});
  rig.Keys({kDown, kEnter});
  rig.Run();
  EXPECT_EQ(RowText(rig.LastWait(), 7, 10, 34), " Date: Wednesday 01/07/04");
  EXPECT_EQ(RowText(rig.LastWait(), 8, 10, 24), " Time: 00:00:00");
}

TEST(MessageFile, TypedTextOutsideCodePage437IsNeverStored) {
  // The terminal's bytes go through the key decoder, which drops a character
  // that has no code-page-437 byte; é is 82h in code page 437, the euro sign has
  // none, and a broken sequence is dropped too.
  KeyDecoder decoder;
  std::vector<KeyStroke> keys;
  decoder.Feed(
      "Caf\xC3\xA9 \xE2\x82\xAC"
      "5 \xE2\x82 ok\r",
      keys);
  NotepadRig rig;
  rig.Keys({kDown, kEnter});
  for (const KeyStroke& key : keys) rig.Keys({key});
  rig.console.Type("text").Enter();
  EXPECT_EQ(rig.Run(), std::nullopt);
  EXPECT_EQ(Field(rig.File(), 1, 275), "Caf\x82 5  ok");
}

TEST(MessageFile, CountsAsTheHeaderGivesThem) {
  struct Row {
    const char* what;
    std::string file;
    int count;
  };
  const std::string eleven = MessageFileOf(11).substr(312);
  const Row rows[] = {
      {"no file", "", 0},
      {"the high byte is ignored", HeaderRecord(2, 1) + MessageFileOf(2).substr(312), 2},
      {"a count of 256 is 0", HeaderRecord(0, 1) + MessageFileOf(2).substr(312), 0},
      {"a count of 11 reads the first ten", HeaderRecord(11) + eleven, 10},
      {"a count of 127 with ten notes reads them", HeaderRecord(127) + eleven.substr(0, 3120), 10},
      {"a count of -1 reads none", HeaderRecord(0xFF, 0xFF) + MessageFileOf(2).substr(312), 0},
      {"a count of -128 reads none", HeaderRecord(0x80, 0xFF), 0},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    if (!row.file.empty()) rig.Write("pelmorix.msg", row.file);
    rig.Keys({kEnter});
    EXPECT_EQ(rig.Run(), std::nullopt) << row.what;
    EXPECT_EQ(rig.notepad.Messages().NoteCount, row.count) << row.what;
    ASSERT_EQ(rig.console.Snapshots().size(), 2u) << row.what;
    // The list shows a topic on each line with a note, and only there.
    for (int line = 1; line <= 10; ++line)
      EXPECT_EQ(RowText(rig.LastWait(), 7 + line, 10, 25).find("Topic") != std::string::npos,
                line <= row.count)
          << row.what << ", line " << line;
    if (!row.file.empty()) {
      EXPECT_EQ(rig.File(), row.file) << row.what;
    }
  }
}

TEST(MessageFile, AShortFileStopsWith100BeforeTheMenu) {
  struct Row {
    const char* what;
    std::string file;
  } rows[] = {
      {"an empty file", ""},
      {"shorter than one record", std::string(311, '\0')},
      {"the header announces two notes, one is there",
       HeaderRecord(2) + MessageFileOf(1).substr(312)},
      {"the last record is cut", MessageFileOf(2).substr(0, 3 * 312 - 1)},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    rig.Write("pelmorix.msg", row.file);
    rig.Keys({kEnter});
    EXPECT_EQ(rig.Run(), 100) << row.what;
    EXPECT_TRUE(rig.console.Snapshots().empty()) << row.what;
    EXPECT_EQ(rig.runtime.Farewell(), "Runtime error 100 at read pelmorix.msg\n") << row.what;
    EXPECT_EQ(rig.File(), row.file) << row.what;
    EXPECT_EQ(rig.dir.EntryCount(), 1) << row.what;
  }
}

TEST(MessageFile, AFileThatCannotBeOpenedForWritingReadsAsEmpty) {
  for (bool directory : {false, true}) {
    NotepadRig rig;
    if (directory) {
      rig.dir.MakeDirectory("PELMORIX.MSG");
    } else {
      rig.Write("pelmorix.msg", TwoNotes());
      chmod((rig.dir / "pelmorix.msg").c_str(), 0444);
    }
    rig.Keys({kEnter});
    EXPECT_EQ(rig.Run(), std::nullopt) << directory;
    EXPECT_EQ(rig.notepad.Messages().NoteCount, 0) << directory;
    EXPECT_EQ(Showing(rig.LastWait()), "list line 1") << directory;
    EXPECT_FALSE(rig.runtime.ErrorPending()) << directory;
    if (!directory) {
      EXPECT_EQ(rig.File(), TwoNotes());
    }
  }
}

TEST(MessageFile, DeleteWithYRemovesTheFileAnyOtherKeyCancels) {
  struct Row {
    const char* what;
    KeyStroke key;
    bool deletes;
  } rows[] = {
      {"Y", {'Y'}, true},      {"y", {'y'}, true},     {"N", {'N'}, false},
      {"n", {'n'}, false},     {"Enter", {13}, false}, {"Esc", {27}, false},
      {"space", {' '}, false}, {"Down", kDown, false}, {"F1", {0, scan::kF1}, false},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    rig.Write("pelmorix.msg", TwoNotes());
    rig.Keys({kDown,
              kDown,
              kDown,
              kEnter,
              row.key,
              {0, scan::kUp},
              {0, scan::kUp},
              {0, scan::kUp},
              kEnter});
    EXPECT_EQ(rig.Run(), std::nullopt) << row.what;
    EXPECT_EQ(rig.dir.Exists("pelmorix.msg"), !row.deletes) << row.what;
    EXPECT_EQ(rig.notepad.Messages().NoteCount, row.deletes ? 0 : 2) << row.what;
    // Read afterwards: the list has its topics only when nothing was deleted.
    EXPECT_EQ(Showing(rig.LastWait()), "list line 1") << row.what;
    EXPECT_EQ(RowText(rig.LastWait(), 8, 12, 14) == "One", !row.deletes) << row.what;
    EXPECT_EQ(rig.console.Pauses().size(), row.deletes ? 1u : 0u) << row.what;
  }
}

// A second notepad on the same directory, with its own file services.
struct OtherNotepad {
  explicit OtherNotepad(NotepadRig& rig)
      : messages(files, rig.runtime, rig.screen, rig.lock_wait) {}
  HostDrives drives{""};
  HostFiles files{drives, [] { return false; }};
  MessageFile messages;
};

Note NoteOf(const std::string& text) {
  Note note;
  note.Text.Assign(text);
  note.Topic.Assign(text);
  return note;
}

// Each change is made to the file as it is when it is made: a note that another
// node added since this one read the file stays, through an added note and
// through Delete, and the table shows the file as it is afterwards.
TEST(MessageFile, ANoteAddedByAnotherNodeMeanwhileIsKept) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", TwoNotes());
  MessageFile& mine = rig.notepad.Messages();
  mine.ReadNoteFile();
  OtherNotepad other(rig);
  other.messages.ReadNoteFile();

  other.messages.AddNoteToFile(NoteOf("theirs"));
  rig.screen.ClearArea();
  mine.AddNoteToFile(NoteOf("mine"));
  ASSERT_EQ(mine.NoteCount, 4);
  EXPECT_EQ(mine.NoteTable[3].Text.View(), "theirs");
  EXPECT_EQ(mine.NoteTable[4].Text.View(), "mine");
  EXPECT_EQ(RowText(rig.page, 1, 1, 18), "Writing 4 records.");

  // Delete erases the four notes seen here; the one added meanwhile stays.
  other.messages.AddNoteToFile(NoteOf("later"));
  mine.EraseNoteFile();
  mine.ReadNoteFile();
  ASSERT_EQ(mine.NoteCount, 1);
  EXPECT_EQ(mine.NoteTable[1].Text.View(), "later");
  EXPECT_EQ(rig.File().size(), 2u * 312);
  EXPECT_FALSE(rig.runtime.ErrorPending());

  // With nothing added meanwhile the file goes.
  mine.EraseNoteFile();
  mine.ReadNoteFile();
  EXPECT_EQ(mine.NoteCount, 0);
  EXPECT_EQ(rig.dir.EntryCount(), 0);
}

// The file holds ten notes when the note is to be added: nothing is written, as
// with ten notes in the table, and the table shows the ten.
TEST(MessageFile, ANoteForAFileThatFilledUpMeanwhileWritesNothing) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", MessageFileOf(9));
  MessageFile& mine = rig.notepad.Messages();
  mine.ReadNoteFile();
  rig.Write("pelmorix.msg", MessageFileOf(10));
  VideoPage before = rig.page;
  mine.AddNoteToFile(NoteOf("eleventh"));
  EXPECT_EQ(rig.File(), MessageFileOf(10));
  EXPECT_EQ(mine.NoteCount, 10);
  EXPECT_EQ(rig.page, before);
}

// Another node holds the file's lock for as long as the notepad waits: Esc on
// the notice gives the note or the delete up, the message says so until a key,
// nothing is written, and the menu goes on with the notes of the file.
TEST(MessageFile, AChangeGivenUpInTheLockWaitWritesNothingAndSaysSo) {
  struct Row {
    const char* what;
    std::function<void(NotepadRig&)> keys;
    std::string message;
    const char* menu;
  } rows[] = {
      {"a new note",
       [](NotepadRig& rig) {
         EnterNote(rig, "Lost", "never saved");
         rig.console.Esc().Type("x");
       },
       "The note was not saved.", "menu on Enter"},
      {"Delete",
       [](NotepadRig& rig) {
         rig.Keys({kDown, kDown, kDown, kEnter, {'Y'}});
         rig.console.Esc().Type("x");
       },
       "The notes were not deleted.", "menu on Delete"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    NotepadRig rig;
    rig.Write("pelmorix.msg", TwoNotes());
    rig.files.FailAll(FileCall::kLock, DosError::kSharingViolation);
    row.keys(rig);
    EXPECT_EQ(rig.Run(), std::nullopt);
    EXPECT_EQ(rig.File(), TwoNotes());
    EXPECT_EQ(rig.notepad.Messages().NoteCount, 2);
    const VideoPage& message = rig.Wait(rig.console.Snapshots().size() - 2);
    EXPECT_NE(RowText(message, 19).find(row.message), std::string::npos) << RowText(message, 19);
    EXPECT_NE(RowText(message, 20).find("Press any key"), std::string::npos);
    EXPECT_EQ(Showing(rig.LastWait()), row.menu);
    EXPECT_EQ(rig.dir.EntryCount(), 1);
  }
}

TEST(MessageFile, AFailedEraseEmptiesTheTableAllTheSame) {
  NotepadRig rig;
  rig.Write("pelmorix.msg", TwoNotes());
  rig.files.FailNth(FileCall::kDelete, 1, DosError::kAccessDenied);
  rig.Keys({kDown, kDown, kDown, kEnter, {'Y'}, kEnter});
  EXPECT_EQ(rig.Run(), std::nullopt);
  EXPECT_EQ(rig.notepad.Messages().NoteCount, 0);
  EXPECT_FALSE(rig.runtime.ErrorPending());
  EXPECT_EQ(rig.File(), TwoNotes());
  EXPECT_EQ(Showing(rig.LastWait()), "menu on Delete");  // no notes: Delete does nothing
}

TEST(MessageFile, AFailedRewriteStopsWithItsCodeAndTheOldFileStaysWhole) {
  struct Row {
    const char* what;
    FileCall call;
    int nth;
    DosError error;
    const char* where;
  } rows[] = {
      {"create refused", FileCall::kCreate, 1, DosError::kAccessDenied, "rewrite"},
      {"the second record not written", FileCall::kWrite, 2, DosError::kDiskWrite, "write"},
      // The first two closes end the reads at the start and just before the write.
      {"the close after writing fails", FileCall::kClose, 3, DosError::kDiskWrite, "close"},
      {"the new file cannot be put in place", FileCall::kRename, 1, DosError::kAccessDenied,
       "close"},
  };
  for (const Row& row : rows) {
    NotepadRig rig;
    rig.Write("pelmorix.msg", TwoNotes());
    rig.files.FailNth(row.call, row.nth, row.error);
    EnterNote(rig, "Three", "b");
    EXPECT_EQ(rig.Run(), Code(row.error)) << row.what;
    EXPECT_EQ(rig.File(), TwoNotes()) << row.what;
    EXPECT_EQ(rig.dir.EntryCount(), 1) << row.what;
    EXPECT_EQ(rig.runtime.Farewell(), "Runtime error " + std::to_string(Code(row.error)) + " at " +
                                          row.where + " pelmorix.msg\n")
        << row.what;
    // "Writing n records." stands in yellow under the typed text once the file
    // is created.
    bool created = row.call != FileCall::kCreate;
    EXPECT_EQ(RowText(rig.page, 12, 10, 27) == "Writing 3 records.", created) << row.what;
    if (created) {
      EXPECT_EQ(AttrGrid(rig.page, 10, 12, 27, 12)[0], Attrs(0x1E, 18)) << row.what;
    }
  }
}

// A tmpfs of 64 KiB mounted on a directory of its own, for as long as it lives.
class SmallDisk {
 public:
  SmallDisk() { mounted_ = mount("tmpfs", dir_.Path().c_str(), "tmpfs", 0, "size=64k") == 0; }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.Path().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return dir_.Path(); }
  // Fills what is left of the disk.
  void Fill() const {
    std::FILE* filler = std::fopen((dir_.Path() + "/filler").c_str(), "wb");
    std::vector<char> block(1024, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

TEST(MessageFile, AFullDiskStopsWith101AndTheOldFileStaysWhole) {
  SmallDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  {
    NotepadRig rig(disk.Path());
    rig.Write("pelmorix.msg", TwoNotes());
    disk.Fill();
    EnterNote(rig, "Three", "on a full disk");
    EXPECT_EQ(rig.Run(), 101);
    EXPECT_EQ(rig.File(), TwoNotes());
    EXPECT_EQ(rig.runtime.Farewell().rfind("Runtime error 101 at ", 0), 0u)
        << rig.runtime.Farewell();
    EXPECT_EQ(rig.runtime.Farewell().find("Heading back"), std::string::npos);
  }
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.Path()))
    ++entries;
  EXPECT_EQ(entries, 2);  // the message file and the filler, nothing beside them
}

}  // namespace
}  // namespace pelmorix
