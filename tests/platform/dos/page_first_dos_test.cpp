/*
 * Checks that a PageFirstDos put in front of HostFiles and HostDrives calls its page callback
 * before the work reaches the disk. One test makes that callback present a TextScreen, then runs a
 * chain of calls that share one handle and compares the console with text written just before each
 * call. The other replaces the callback with a counter and sends data split into pieces, so a
 * second showing within one call would be noticed.
 */
#include "platform/dos/page_first_dos.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/dos/host_drives.h"
#include "platform/dos/host_files.h"
#include "platform/doubles/page_text.h"
#include "platform/doubles/scripted_console.h"
#include "platform/video/text_screen.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

// Each call that may touch the disk finds what was written before it already on
// the terminal; the console double shows the page only when told to.
TEST(PageFirstDos, WhatWasWrittenIsShownBeforeEachFileOrDirectoryCall) {
  TempDir dir;
  // This changes the directory of the whole process; the relative names in the rows depend on it.
  std::filesystem::current_path(dir.Path());
  dir.MakeDirectory("sub");
  Runtime runtime;
  VideoPage page;
  ScriptedConsole console{runtime};
  TextScreen screen{page, console, runtime};
  HostDrives drives("");
  HostFiles files(drives, [] { return false; });
  PageFirstDos dos(files, drives, [&screen] { screen.Present(); });
  DosHandle handle = 0;
  struct Row {
    const char* call;
    std::function<void()> make;
  };
  // The order matters: create sets the handle that write and close use, open sets it again for
  // read through discard, and delete needs the name that rename gave.
  const Row rows[] = {
      {"create",
       [&] { handle = dos.Create("notes.dat", 0, CreateMode::kReplaceWhenClosed).value; }},
      {"write", [&] { dos.Write(handle, std::as_bytes(std::span("x", 1))); }},
      {"close", [&] { dos.Close(handle); }},
      {"open", [&] { handle = dos.Open("notes.dat", OpenAccess::kReadWrite).value; }},
      {"read",
       [&] {
         std::byte byte{};
         dos.Read(handle, std::span(&byte, 1));
       }},
      {"seek", [&] { dos.Seek(handle, 0, SeekOrigin::kStart); }},
      {"commit", [&] { dos.Commit(handle); }},
      {"discard", [&] { dos.Discard(handle); }},
      {"rename", [&] { dos.Rename("notes.dat", "old.dat"); }},
      {"attributes", [&] { dos.SetAttributes("old.dat", 0); }},
      {"delete", [&] { dos.Delete("old.dat"); }},
      {"lock", [&] { dos.Close(dos.LockForUpdate("notes.dat").handle); }},
      {"change directory", [&] { dos.ChangeDirectory("sub"); }},
      {"select drive", [&] { dos.SelectDrive(kDriveC); }},
      {"free space", [&] { dos.FreeSpace(0); }},
  };
  for (const Row& row : rows) {
    screen.SetArea(1, 1, 80, 25);
    screen.ClearToLineEnd();
    // Each label differs, so text left on the console by an earlier row cannot satisfy the check.
    screen.WriteText(std::string("before the ") + row.call);
    row.make();
    // 11 is the length of "before the "; for "open" the first 15 characters are compared and the
    // rest of the row is ignored.
    EXPECT_EQ(RowText(console.Shown(), 1).substr(0, 11 + std::string(row.call).size()),
              std::string("before the ") + row.call);
  }
  EXPECT_FALSE(dir.Exists("old.dat"));
  // A host path /tmp/x is expected as C:\tmp\x\sub, which also shows that selecting the drive kept
  // the changed directory.
  EXPECT_EQ(
      drives.CurrentDirectoryText(0).value, "C:" + [&] {
        std::string text = dir.Path() + "/sub";
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
      }());
}

// Blocks are one call: the page is shown once for all the pieces, which reach the
// files in order.
TEST(PageFirstDos, BlocksShowThePageOnceAndGoToTheFilesWhole) {
  TempDir dir;
  std::filesystem::current_path(dir.Path());
  HostDrives drives("");
  HostFiles files(drives, [] { return false; });
  int shown = 0;
  PageFirstDos dos(files, drives, [&shown] { ++shown; });
  // Going to the files directly leaves the counter at 0; the seek below does the same between the
  // two counted calls.
  DosHandle handle = files.Create("notes.dat", 0, CreateMode::kTruncateInPlace).value;
  const std::string parts[] = {"one ", "two ", "three"};
  std::span<const std::byte> out[] = {std::as_bytes(std::span(parts[0])),
                                      std::as_bytes(std::span(parts[1])),
                                      std::as_bytes(std::span(parts[2]))};
  EXPECT_EQ(dos.WriteBlocks(handle, out).value, 13u);
  EXPECT_EQ(shown, 1);
  files.Seek(handle, 0, SeekOrigin::kStart);
  // Reading splits 8 and 5 where writing split 4, 4 and 5, so the 13 bytes must run on across
  // piece boundaries.
  std::string first(8, '\0');
  std::string second(5, '\0');
  std::span<std::byte> in[] = {std::as_writable_bytes(std::span(first)),
                               std::as_writable_bytes(std::span(second))};
  EXPECT_EQ(dos.ReadBlocks(handle, in).value, 13u);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(first + second, "one two three");
  files.Close(handle);
}

}  // namespace
}  // namespace pelmorix
