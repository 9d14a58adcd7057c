/*
 * Checks how a program run ends and which endings run the exit procedures: Halt and RunError do,
 * Terminate does not. ExitCodeOf gives back the exit code of the ending call, so each test goes on
 * and inspects what its handlers recorded through captured references. The last test covers the
 * pending error, which is stored and taken without ending anything.
 */
#include "platform/program/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/exit_code_of.h"

namespace pelmorix {
namespace {

TEST(RuntimeTest, ExitHandlersRunLatestFirstAndEachHandsOverToTheOneBefore) {
  Runtime runtime;
  std::vector<std::string> order;
  Runtime::ExitProcedure first_saved = runtime.ExitProc();
  // Restoring the saved procedure is what keeps the chain going: "shell" puts "engine" back, and
  // "engine" puts back what was there at the start.
  runtime.SetExitProc([&, first_saved] {
    order.push_back("engine");
    runtime.SetExitProc(first_saved);
  });
  Runtime::ExitProcedure second_saved = runtime.ExitProc();
  runtime.SetExitProc([&, second_saved] {
    order.push_back("shell");
    runtime.SetExitProc(second_saved);
  });
  EXPECT_EQ(ExitCodeOf([&] { runtime.Halt(1); }), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"shell", "engine"}));
  EXPECT_FALSE(runtime.EndedByRunError());
}

TEST(RuntimeTest, RunErrorWritesItsLineAfterTheHandlersAndExitsWithTheCode) {
  Runtime runtime;
  std::vector<std::string> lines;
  runtime.SetLineWriter([&](std::string_view line) { lines.emplace_back(line); });
  bool saw_run_error = false;
  runtime.SetExitProc([&] {
    // Read inside the handler, because the flag must already be set while handlers run.
    saw_run_error = runtime.EndedByRunError();
    lines.push_back("handler");
  });
  EXPECT_EQ(ExitCodeOf([&] { runtime.RunError(DosError::kDiskWrite, "write pelmorix.msg"); }), 101);
  EXPECT_TRUE(saw_run_error);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"handler", "Runtime error 101 at write pelmorix.msg"}));
}

TEST(RuntimeTest, TerminateRunsNoHandler) {
  Runtime runtime;
  bool handler_ran = false;
  runtime.SetExitProc([&] { handler_ran = true; });
  EXPECT_EQ(ExitCodeOf([&] { runtime.Terminate(254); }), 254);
  EXPECT_FALSE(handler_ran);
}

TEST(RuntimeTest, PendingErrorIsClearedByAskingAndKeepsTheFirst) {
  Runtime runtime;
  runtime.SetPendingError(DosError::kFileNotFound);
  runtime.SetPendingError(DosError::kAccessDenied);
  EXPECT_TRUE(runtime.ErrorPending());
  EXPECT_EQ(runtime.TakePendingError(), DosError::kFileNotFound);
  // The first take cleared the error, and kAccessDenied was dropped, not queued.
  EXPECT_EQ(runtime.TakePendingError(), DosError::kNone);
}

}  // namespace
}  // namespace pelmorix
