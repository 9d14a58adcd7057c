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
      {"lock", [&] { dos.Close(dos.LockForUpdate("notes.dat").value); }},
      {"change directory", [&] { dos.ChangeDirectory("sub"); }},
      {"select drive", [&] { dos.SelectDrive(kDriveC); }},
      {"free space", [&] { dos.FreeSpace(0); }},
  };
  for (const Row& row : rows) {
    screen.SetArea(1, 1, 80, 25);
    screen.ClearToLineEnd();
    screen.WriteText(std::string("before the ") + row.call);
    row.make();
    EXPECT_EQ(RowText(console.Shown(), 1).substr(0, 11 + std::string(row.call).size()),
              std::string("before the ") + row.call);
  }
  EXPECT_FALSE(dir.Exists("old.dat"));
  EXPECT_EQ(
      drives.CurrentDirectoryText(0).value, "C:" + [&] {
        std::string text = dir.Path() + "/sub";
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
      }());
}

}  // namespace
}  // namespace pelmorix
