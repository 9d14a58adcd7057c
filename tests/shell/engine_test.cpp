/*
 * Checks that a memory image can be moved out to EMS pages or a swap file while a child program
 * runs, and comes back unchanged. A swap engine case builds a fresh EngineRig and calls
 * PrepareSwap with the end address of the image to reserve space; where a run is tested,
 * RunSwapped then moves the image out, starts the child and brings the image back. Between the two
 * calls a case can arm a fault in a double or give the fake process an action to run as the child.
 * The order matters, since RunSwapped starts nothing without held space. The image digest is
 * tested by itself at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "shell/engine/image_digest.h"
#include "tests/shell/engine_rig.h"
#include "tests/support/exit_code_of.h"

namespace pelmorix {
namespace {

// Six full pages hold 98304 bytes and the last 1696 bytes go in a seventh, so the page loop also
// meets a partly filled last page.
constexpr std::size_t kImage = 100000;  // seven EMS pages, four file blocks

struct EmsPageRow {
  std::size_t size_bytes;
  int pages;
};

// The page count is rounded up: 16384 bytes fit in one page, 16385 need two and 32769 need three.
// PreferEms keeps its default here, which puts the image in EMS, and no swap file may appear
// beside the pages.
TEST(SwapEngineTest, EmsTakesWholePagesOf16384Bytes) {
  for (EmsPageRow row : {EmsPageRow{1, 1}, {16384, 1}, {16385, 2}, {32768, 2}, {32769, 3}}) {
    SCOPED_TRACE(testing::Message() << "image of " << row.size_bytes << " bytes");
    EngineRig rig;
    uint16_t before = rig.FreeEmsPages();
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(row.size_bytes), "SWAP.$$$"));
    EXPECT_TRUE(rig.state.HeldInEms);
    EXPECT_EQ(rig.state.SwapSize, static_cast<int32_t>(row.size_bytes));
    EXPECT_EQ(before - rig.FreeEmsPages(), row.pages);
    EXPECT_EQ(rig.state.SwapEmsFrame, EmulatedEms::kFrameSegment);
    EXPECT_FALSE(rig.dir.Exists("SWAP.$$$"));
  }
}

TEST(SwapEngineTest, NoImageIsNoSwapSpace) {
  EngineRig rig;
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.Boundary(), "SWAP.$$$"));
  // An end address 16 bytes below the boundary would give a negative size; it is refused just as a
  // size of zero is.
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.Boundary() - 16, "SWAP.$$$"));
  EXPECT_FALSE(rig.state.HeldInEms || rig.state.HeldInFile);
}

struct FreeSpaceRow {
  std::size_t size_bytes;
  uint16_t free_clusters;  // of 512 bytes
  bool held;
};

// With one sector per cluster, 100 free clusters of 512 bytes are 51200 bytes. An image of 51200
// is refused, because equal is not enough, while 51199 is held. A refusal must also leave no file
// behind, so the file's existence follows the same column as the result.
TEST(SwapEngineTest, TheFileNeedsStrictlyMoreFreeSpaceThanTheImage) {
  const FreeSpaceRow rows[] = {
      {51200, 100, false},
      {51199, 100, true},
      {51201, 100, false},
      {1, 0, false},
  };
  for (FreeSpaceRow row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.size_bytes << " bytes, " << row.free_clusters << " clusters free");
    EngineRig rig;
    rig.state.PreferEms = false;
    rig.drives.free = DiskFree{1, row.free_clusters, 512, 1000};
    EXPECT_EQ(rig.engine.PrepareSwap(rig.End(row.size_bytes), "SWAP.$$$"), row.held);
    EXPECT_EQ(rig.state.HeldInFile, row.held);
    EXPECT_EQ(rig.dir.Exists("SWAP.$$$"), row.held);
  }
}

TEST(SwapEngineTest, AnInvalidDriveHasNoFreeSpace) {
  EngineRig rig;
  rig.state.PreferEms = false;
  rig.drives.free = DiskFree{};  // FFFFh sectors per cluster
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.End(1), "SWAP.$$$"));
}

struct DriveRow {
  const char* name;
  int drive;  // as DOS function 36h numbers it, A = 1
};

// Only a colon in second place names a drive, in either letter case: "b:" gives 2 and "x:" gives
// 24. In "sub:SWAP.$$$" and "\d:SWAP" the colon stands elsewhere, so the current drive is asked
// about instead.
TEST(SwapEngineTest, TheDriveOfTheSwapFileName) {
  // The host's current drive is C (3).
  for (DriveRow row : {DriveRow{"b:SWAP.$$$", 2},
                       {"B:\\SWAP.$$$", 2},
                       {"SWAP.$$$", 3},
                       {"sub:SWAP.$$$", 3},
                       {"\\d:SWAP", 3},
                       {"x:", 24}}) {
    SCOPED_TRACE(row.name);
    EngineRig rig;
    rig.state.PreferEms = false;
    // No free clusters, so each row is refused after the free-space question and the list of
    // drives asked holds exactly one entry.
    rig.drives.free = DiskFree{1, 0, 512, 1000};
    EXPECT_FALSE(rig.engine.PrepareSwap(rig.End(4096), row.name));
    EXPECT_EQ(rig.drives.asked, std::vector<int>{row.drive});
    // The stored name carries its terminating NUL as part of its length, and it is stored even
    // though the preparation is refused.
    std::string file_spec(row.name);
    file_spec.push_back('\0');
    EXPECT_EQ(rig.state.SwapFileSpec.View(), file_spec);
  }
}

// Once space is held, a further PrepareSwap returns true without reserving anything, even under
// another name or for a larger image. SwapSize stays at 20000, the size the space was reserved
// for.
TEST(SwapEngineTest, ASecondPreparationChangesNothing) {
  for (bool prefer_ems : {true, false}) {
    SCOPED_TRACE(prefer_ems ? "in EMS" : "to disk");
    EngineRig rig;
    rig.state.PreferEms = prefer_ems;
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(20000), "SWAP.$$$"));
    uint16_t pages = rig.FreeEmsPages();
    int creates = rig.files.Calls(FileCall::kCreate);
    EXPECT_TRUE(rig.engine.PrepareSwap(rig.End(90000), "OTHER.$$$"));
    EXPECT_EQ(rig.state.SwapSize, 20000);
    EXPECT_EQ(rig.FreeEmsPages(), pages);
    EXPECT_EQ(rig.files.Calls(FileCall::kCreate), creates);
    EXPECT_FALSE(rig.dir.Exists("OTHER.$$$"));
    // More memory in use than was measured: the run is refused, nothing is lost.
    EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 1);
    EXPECT_TRUE(rig.process.Calls().empty());
    EXPECT_EQ(rig.block.Shrinks(), 0);
    // Preparing again with an end that fits the 20000 bytes held makes the run possible again,
    // without new space. The refused run has therefore not released the space or spoiled it.
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(20000), "SWAP.$$$"));
    EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 0);
  }
}

// An empty optional injects no fault, so each row switches off EMS in exactly one way and leaves
// the other conditions good.
struct FallbackRow {
  const char* what;
  std::optional<EmsStatus> allocate;
  std::optional<EmsStatus> get_frame;
  bool frame_segment_zero;
  bool prefer_ems;
  bool device;
};

TEST(SwapEngineTest, WithoutEmsTheSwapFileIsUsedAndNoPagesAreKept) {
  for (const FallbackRow& row : {
           FallbackRow{"allocation refused", EmsStatus::kMoreThanFree, {}, false, true, true},
           FallbackRow{"no page frame", {}, EmsStatus::kHardwareFault, false, true, true},
           FallbackRow{"frame segment 0", {}, {}, true, true, true},
           FallbackRow{"EMS not preferred", {}, {}, false, false, true},
           FallbackRow{"no EMMXXXX0 device", {}, {}, false, true, false},
       }) {
    SCOPED_TRACE(row.what);
    EngineRig rig;
    rig.ems.Inject().allocate = row.allocate;
    rig.ems.Inject().get_frame = row.get_frame;
    rig.ems.Inject().frame_segment_zero = row.frame_segment_zero;
    rig.state.PreferEms = row.prefer_ems;
    rig.ems_device = row.device;
    // Counted before the preparation, so that equal counts afterwards show that pages taken before
    // a later EMS step failed were given back.
    uint16_t pages = rig.FreeEmsPages();
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
    EXPECT_FALSE(rig.state.HeldInEms);
    EXPECT_TRUE(rig.state.HeldInFile);
    EXPECT_EQ(rig.FreeEmsPages(), pages);
    EXPECT_TRUE(rig.dir.Exists("SWAP.$$$"));
  }
}

// The refusal comes before the free-space question, so the record of drives asked stays empty.
TEST(SwapEngineTest, NoEmsAndNoNameIsNoSwapSpace) {
  EngineRig rig;
  rig.state.PreferEms = false;
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.End(100), ""));
  EXPECT_TRUE(rig.drives.asked.empty());
}

// The result is 1 and the block is never shrunk: the check for held space comes before any memory
// is touched.
TEST(SwapEngineTest, RunBeforeAnyPreparationStartsNothing) {
  EngineRig rig;
  EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 1);
  EXPECT_TRUE(rig.process.Calls().empty());
  EXPECT_EQ(rig.block.Shrinks(), 0);
}

struct CommandRow {
  std::size_t path_chars;
  std::size_t tail_chars;
  std::size_t path_given;
  std::size_t tail_given;
};

// The tail is stored in the DOS form: a count byte, the characters, then a carriage return that
// the count leaves out. A 200-character tail is cut to 126, so byte 0 holds 126 and the carriage
// return lands at index 127. The child must get the same cut text that the resident area holds.
TEST(SwapEngineTest, PathsAreCutTo63AndTailsTo126Characters) {
  const CommandRow rows[] = {
      {70, 200, 63, 126},
      {63, 126, 63, 126},
      {5, 0, 5, 0},
      {62, 125, 62, 125},
  };
  for (CommandRow row : rows) {
    SCOPED_TRACE(testing::Message()
                 << row.path_chars << "-character path, " << row.tail_chars << "-character tail");
    EngineRig rig;
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(1000), "SWAP.$$$"));
    std::string path(row.path_chars, 'p');
    std::string tail;
    // Running letters instead of one repeated character, so that a tail copied from the wrong
    // offset fails the comparison.
    for (std::size_t k = 0; k < row.tail_chars; ++k)
      tail.push_back(static_cast<char>('a' + k % 26));
    EXPECT_EQ(rig.engine.RunSwapped(path, tail), 0);
    ASSERT_EQ(rig.process.Calls().size(), 1u);
    EXPECT_EQ(rig.process.Calls()[0].program_path, path.substr(0, row.path_given));
    EXPECT_EQ(rig.process.Calls()[0].command_tail, tail.substr(0, row.tail_given));
    const ResidentArea& area = rig.engine.Resident();
    EXPECT_EQ(+area.CommandTail[0], row.tail_given);
    EXPECT_EQ(area.CommandTail[row.tail_given + 1], 13);
    EXPECT_EQ(std::memcmp(area.CommandTail + 1, tail.data(), row.tail_given), 0);
    EXPECT_EQ(std::strlen(area.ProgramPath), row.path_given);
  }
}

// One fault and its outcome. The fault is armed after PrepareSwap and Fill, so the preparation
// itself succeeds and the fault meets only the run.
struct FailureRow {
  const char* what;
  bool prefer_ems;
  std::function<void(EngineRig&)> arm;
  int result;         // RunSwapped's result, or -1 for an end of the program
  int exit_code;      // the end's exit code
  bool child_starts;  // whether Execute was called
};

// Three groups of outcomes. A failure before the child starts returns 1 with the image in place.
// An error from starting the child is returned as its DOS number, 2 for file not found and 11 for
// bad format, after the image is back. A failure to bring the image back ends the program, because
// there is no intact shell to return to: 255 when the block cannot grow, 253 for EMS and 254 for
// the file.
TEST(SwapEngineTest, FailureTable) {
  auto fail_file = [](FileCall call, int n, DosError error) {
    // Captures by copy, because the returned function runs after the parameters of fail_file are
    // gone.
    return [=](EngineRig& rig) { rig.files.FailNth(call, n, error); };
  };
  std::vector<FailureRow> rows = {
      {"EMS page not mapped in the swap-out", true,
       [](EngineRig& rig) { rig.ems.Inject().map_logical_page = 3; }, 1, 0, false},
      {"swap file not positioned", false, fail_file(FileCall::kSeek, 1, DosError::kAccessDenied), 1,
       0, false},
      {"swap file write fails", false, fail_file(FileCall::kWrite, 2, DosError::kDiskWrite), 1, 0,
       false},
      {"shrink refused, EMS", true, [](EngineRig& rig) { rig.block.RefuseShrink(true); }, 1, 0,
       false},
      {"shrink refused, file", false, [](EngineRig& rig) { rig.block.RefuseShrink(true); }, 1, 0,
       false},
      {"program not found", true,
       [](EngineRig& rig) { rig.process.SetResult(DosError::kFileNotFound); }, 2, 0, true},
      {"bad format, file", false,
       [](EngineRig& rig) { rig.process.SetResult(DosError::kBadFormat); }, 11, 0, true},
      {"child exits with 7", true,
       [](EngineRig& rig) {
         // The child's own exit code does not appear in the result: RunSwapped returns 0 because
         // the child was started and the image came back.
         rig.process.SetChildStatus(ChildStatus{7, 0});
       },
       0, 0, true},
      {"grow refused", true, [](EngineRig& rig) { rig.block.RefuseGrow(true); }, -1, 255, true},
      {"EMS page not mapped in the swap-in", true,
       [](EngineRig& rig) {
         rig.ems.Inject().map_logical_page = 2;
         // The swap-out maps logical pages 0 to 6, one call each, so page 2 is among them.
         // Skipping seven calls lets that pass and makes the fault hit page 2 on the way back.
         rig.ems.Inject().map_calls_before = 7;  // the whole swap-out
       },
       -1, 253, true},
      {"swap file not positioned for the swap-in", false,
       fail_file(FileCall::kSeek, 2, DosError::kAccessDenied), -1, 254, true},
      {"swap file read fails", false, fail_file(FileCall::kRead, 3, DosError::kDiskRead), -1, 254,
       true},
      {"swap file cut short by the child", false,
       [](EngineRig& rig) {
         rig.process.SetChildAction([&rig](std::string_view, std::string_view) {
           // One byte short is enough: a partial last read must not count as a whole image.
           std::filesystem::resize_file(rig.dir / "SWAP.$$$", kImage - 1);
         });
       },
       -1, 254, true},
      // Another process writing the file: the image read back is not the one written,
      // and it is never run.
      {"one byte of the swap file changed while the child ran", false,
       [](EngineRig& rig) {
         rig.process.SetChildAction([&rig](std::string_view, std::string_view) {
           // Opening for both input and output keeps the existing content, where output alone
           // would truncate the file and test a short read instead.
           std::fstream file(rig.dir / "SWAP.$$$", std::ios::in | std::ios::out | std::ios::binary);
           // Offset 50000 holds 34h in the pattern (50000 * 7 + 3 + 1, low byte), so writing 5Ah
           // really changes it. The size stays the same, so only a check of the content can
           // notice.
           file.seekp(kImage / 2);
           file.put('\x5A');
         });
       },
       -1, 254, true},
      // Another file put in its place, or its name removed: the shell reads the
      // file it holds open, which needs no name, and comes back intact.
      {"the swap file replaced by another while the child ran", false,
       [](EngineRig& rig) {
         rig.process.SetChildAction([&rig](std::string_view, std::string_view) {
           rig.dir.Write("other", std::string(kImage, 'z'));
           std::filesystem::rename(rig.dir / "other", rig.dir / "SWAP.$$$");
         });
       },
       0, 0, true},
      {"the swap file removed while the child ran", false,
       [](EngineRig& rig) {
         rig.process.SetChildAction([&rig](std::string_view, std::string_view) {
           std::filesystem::remove(rig.dir / "SWAP.$$$");
         });
       },
       0, 0, true},
      {"the swap file cut and filled with another image of the same size", false,
       [](EngineRig& rig) {
         rig.process.SetChildAction([&rig](std::string_view, std::string_view) {
           // Unlike the rename two rows above, this changes the very file the shell holds open.
           // The size is right again, so the content has to give it away.
           rig.dir.Write("SWAP.$$$", std::string(kImage, 'z'));
         });
       },
       -1, 254, true},
  };
  for (const FailureRow& row : rows) {
    SCOPED_TRACE(row.what);
    EngineRig rig;
    bool earlier_handler_ran = false;
    // Installed before Start, so the engine's exit hook sits on top of it. If the fatal ends went
    // through the exit chain, this handler would run.
    rig.runtime.SetExitProc([&] { earlier_handler_ran = true; });
    rig.engine.Start(nullptr);
    rig.state.PreferEms = row.prefer_ems;
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
    rig.Fill(kImage);
    row.arm(rig);
    // A result of zero or more means that RunSwapped came back, and then the arena must be grown
    // again and the image whole, whether or not a child ran.
    if (row.result >= 0) {
      EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", "one two"), row.result);
      EXPECT_FALSE(rig.arena->Shrunk());
      EXPECT_TRUE(rig.Intact(kImage));
    } else {
      EXPECT_EQ(ExitCodeOf([&] { rig.engine.RunSwapped("CHILD.EXE", "one two"); }), row.exit_code)
          << "the program went on";
      // Said once the terminal is given back, and logged.
      EXPECT_FALSE(rig.runtime.TerminateReason().empty());
      EXPECT_FALSE(earlier_handler_ran);
      // No exit handler ran: the swap space is still held.
      EXPECT_TRUE(rig.state.HeldInEms || rig.state.HeldInFile);
      // In the EMS rows both sides are false; in the file rows both are true, since no exit
      // handler has deleted the file.
      EXPECT_EQ(rig.state.HeldInFile, rig.dir.Exists("SWAP.$$$"));
    }
    EXPECT_EQ(rig.process.Calls().size(), row.child_starts ? 1u : 0u);
    // A launch given up before the child is in the log; load and execute logs the rest.
    EXPECT_EQ(rig.log.Refusals(),
              row.child_starts ? std::vector<std::string>{}
                               : std::vector<std::string>{"CHILD.EXE: the image could not be "
                                                          "swapped out"});
    // The row with the refused grow leaves the arena shrunk. The fault is lifted and the arena
    // grown directly, so that the region is accessible again before the rig is destroyed.
    rig.block.RefuseGrow(false);
    rig.arena->Grow();
  }
}

TEST(SwapEngineTest, NoSwapSpaceHeldRunsNothing) {
  EngineRig rig;
  rig.state.PreferEms = false;
  rig.drives.free = DiskFree{1, 0, 512, 100};
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
  // The log gives a different reason here than for a swap-out that failed: there was no space to
  // try with.
  EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 1);
  EXPECT_TRUE(rig.process.Calls().empty());
  // The launch given up is in the log, as a launch that ran would be.
  EXPECT_EQ(rig.log.Refusals(), std::vector<std::string>{"CHILD.EXE: no swap space"});
}

// While the child runs the swap region is inaccessible and its pages are given
// back; afterwards every byte is back, whichever way the image went, and the same
// space serves the next run.
TEST(SwapEngineTest, TheImageRoundTrip) {
  for (bool prefer_ems : {true, false}) {
    SCOPED_TRACE(prefer_ems ? "in EMS" : "to disk");
    EngineRig rig;
    rig.state.PreferEms = prefer_ems;
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
    // The second seed shifts every byte of the pattern by one, so an image left over from the
    // first run would not pass as the second.
    for (uint8_t seed : {1, 2}) {
      rig.Fill(kImage, seed);
      // The expectations inside the child action count for nothing if the action is never called;
      // this flag shows that it was.
      bool checked = false;
      rig.process.SetChildAction([&](std::string_view, std::string_view) {
        checked = true;
        EXPECT_TRUE(rig.arena->Shrunk());
        EXPECT_EQ(Protection(rig.Boundary()), "---p");
        // The address just past the image is closed too: the protection covers the region beyond
        // the bytes that were swapped.
        EXPECT_EQ(Protection(rig.End(kImage)), "---p");
        EXPECT_TRUE(PagesReleased(rig.Boundary(), kImage));
      });
      EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 0);
      EXPECT_TRUE(checked);
      EXPECT_EQ(Protection(rig.Boundary()), "rw-p");
      EXPECT_TRUE(rig.Intact(kImage, seed));
      EXPECT_EQ(rig.engine.Resident().ImagePlace, prefer_ems ? 1 : 0);
    }
    if (!prefer_ems) {
      // After two runs the file is still one image long, so the second run wrote over the first
      // from the start instead of appending.
      EXPECT_EQ(std::filesystem::file_size(rig.dir / "SWAP.$$$"), kImage);
    }
  }
}

// A link under the swap file's name is refused rather than followed, which would overwrite its
// target. With the link removed the same call succeeds, so the link alone caused the refusal.
TEST(SwapEngineTest, TheSwapFileIsPrivateAndNeverFollowsALink) {
  EngineRig rig;
  rig.state.PreferEms = false;
  rig.dir.Write("target", "precious");
  std::filesystem::create_symlink(rig.dir / "target", rig.dir / "SWAP.$$$");
  EXPECT_FALSE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
  EXPECT_EQ(rig.dir.Read("target"), "precious");

  std::filesystem::remove(rig.dir / "SWAP.$$$");
  ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
  struct stat info {};
  // lstat describes the directory entry itself, where stat would follow a link and report on its
  // target.
  ASSERT_EQ(lstat((rig.dir / "SWAP.$$$").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SwapEngineTest, AStaleSwapFileFromAKilledShellIsTakenOver) {
  EngineRig rig;
  rig.state.PreferEms = false;
  rig.dir.Write("SWAP.$$$", std::string(5000, 'x'));
  ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
  // Preparation empties the old 5000 bytes but writes no image yet; that happens in RunSwapped.
  EXPECT_EQ(std::filesystem::file_size(rig.dir / "SWAP.$$$"), 0u);
  rig.Fill(kImage);
  EXPECT_EQ(rig.engine.RunSwapped("CHILD.EXE", ""), 0);
  EXPECT_TRUE(rig.Intact(kImage));
}

// The engine's hook runs after the handlers installed later, gives the space back
// and hands over to the handler installed before it; the shell is named to its
// children.
TEST(SwapEngineTest, TheExitHookReleasesTheSwapSpace) {
  for (bool prefer_ems : {true, false}) {
    SCOPED_TRACE(prefer_ems ? "in EMS" : "to disk");
    EngineRig rig;
    std::vector<std::string> order;
    rig.runtime.SetExitProc([&] { order.push_back("earlier"); });
    DosEnvironment environment(nullptr);
    rig.engine.Start(&environment);
    EXPECT_EQ(environment.Get("PELMORIX_SHELL"), std::to_string(FakeProcess::kProcessId));
    // The later handler needs the engine's hook in order to put it back, so it is read here, after
    // Start has installed it and before it is replaced.
    Runtime::ExitProcedure engine_hook = rig.runtime.ExitProc();
    rig.runtime.SetExitProc([&] {
      order.push_back("later");
      rig.runtime.SetExitProc(engine_hook);
    });
    uint16_t pages = rig.FreeEmsPages();
    rig.state.PreferEms = prefer_ems;
    ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
    // Halt works through the handlers before it throws. The later one reinstalls the engine's
    // hook, which in turn hands over to the earlier one. The hook adds nothing to the order list;
    // the released space below shows that it ran.
    EXPECT_THROW(rig.runtime.Halt(3), ProgramEnded);
    EXPECT_EQ(order, (std::vector<std::string>{"later", "earlier"}));
    EXPECT_FALSE(rig.state.HeldInEms || rig.state.HeldInFile);
    EXPECT_FALSE(rig.dir.Exists("SWAP.$$$"));
    EXPECT_EQ(rig.FreeEmsPages(), pages);
    // Deleting the name would not close the file, so the open handles are counted separately.
    EXPECT_EQ(rig.host_files.OpenCount(), 0);
  }
}

TEST(SwapEngineTest, ResidentAreaLayout) {
  EngineRig rig;
  const ResidentArea& area = rig.engine.Resident();
  EXPECT_STREQ(area.DriverName, "EMMXXXX0");
  ASSERT_TRUE(rig.engine.PrepareSwap(rig.End(kImage), "SWAP.$$$"));
  EXPECT_EQ(rig.engine.RunSwapped("A.EXE", "x"), 0);
  // The resident area has its own copies of the size, handle and frame, which must agree with the
  // engine state after a run. Remaining has counted down to zero.
  EXPECT_EQ(+area.SizeCopy, kImage);
  EXPECT_EQ(+area.HandleCopy, rig.state.SwapEmsHandle);
  EXPECT_EQ(+area.FrameCopy, EmulatedEms::kFrameSegment);
  EXPECT_EQ(+area.Remaining, 0u);
  // Each far pointer's offset must equal the field's place within ResidentArea, so moving a field
  // without its pointer fails here.
  EXPECT_EQ(+area.ParameterBlock.CommandTail.Offset, offsetof(ResidentArea, CommandTail));
  EXPECT_EQ(+area.ParameterBlock.FirstFcb.Offset, offsetof(ResidentArea, FirstFcb));
  EXPECT_EQ(+area.ParameterBlock.SecondFcb.Offset, offsetof(ResidentArea, SecondFcb));
  EXPECT_EQ(+area.PathPointer.Offset, offsetof(ResidentArea, ProgramPath));
}

// The image check: any changed bit, a byte less, or two bytes swapped gives
// another digest, in the stripes and in the tail alike.
TEST(ImageDigestTest, EveryChangeOfContentOrSizeShows) {
  // Sizes just below, at and above 64 and around 8, with 4099 leaving 3 bytes over after 64 blocks
  // of 64.
  for (std::size_t size : {1u, 7u, 8u, 31u, 63u, 64u, 65u, 100u, 4099u}) {
    SCOPED_TRACE(size);
    std::vector<std::byte> image(size);
    // Because 37 is odd, the values repeat only after 256 bytes. The first and last bytes
    // therefore differ at every size above 1 in the list, and swapping them is a real change.
    for (std::size_t k = 0; k < size; ++k) image[k] = static_cast<std::byte>(k * 37 + 11);
    const uint64_t digest = ImageDigest(image);
    for (std::size_t at : {std::size_t{0}, size / 2, size - 1}) {
      for (int bit = 0; bit < 8; ++bit) {
        image[at] ^= std::byte{static_cast<uint8_t>(1 << bit)};
        EXPECT_NE(ImageDigest(image), digest) << "byte " << at << " bit " << bit;
        // Flipping the same bit again restores the image, so each comparison differs from the
        // original by one bit only.
        image[at] ^= std::byte{static_cast<uint8_t>(1 << bit)};
      }
    }
    EXPECT_NE(ImageDigest(std::span(image).first(size - 1)), digest);
    // With a single byte the swap would exchange it with itself and the digest would rightly stay
    // the same.
    if (size >= 2) {
      std::swap(image[0], image[size - 1]);
      EXPECT_NE(ImageDigest(image), digest);
    }
  }
}

}  // namespace
}  // namespace pelmorix
