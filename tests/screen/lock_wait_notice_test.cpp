#include "screen/lock_wait_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "tests/screen/toolkit_fixture.h"

namespace pelmorix {
namespace {

using Lines = std::vector<std::string>;

// The lines a wait given up would add to the launch log.
class KeptLog : public LaunchLog {
 public:
  void Record(const LaunchRecord&) override {}
  void Refused(std::string_view, std::string_view) override {}
  void RecordLockGivenUp(const LockWaitRecord& record) override { given_up.push_back(record); }
  std::vector<LockWaitRecord> given_up;
};

struct LockWaitNoticeTest : ToolkitFixture {
  // Waits as UpdateLock does while the lock stays busy, at most `tries` times;
  // how many waits went on before one was given up (or all of them).
  int Wait(int tries, std::string_view cause = "") {
    for (int k = 0; k < tries; ++k) {
      if (!notice.KeepWaiting("pelmorix.msg", cause)) return k;
    }
    return tries;
  }
  // The notice's rows, frame included.
  Lines Notice() const { return TextGrid(page, 5, 18, 75, 22); }

  KeptLog log;
  LockWaitNotice notice{toolkit, &log};
  static constexpr int kTriesBeforeNotice =
      LockWaitNotice::kNoticeAfterMs / LockWaitNotice::kTryEveryMs;
};

// A wait of less than a second shows nothing and reads no key; from the second
// on the notice names the file, in black on light grey, until the wait is over,
// and the screen is then as it was.
TEST_F(LockWaitNoticeTest, ShowsTheNoticeAfterASecondAndTakesItDownAfter) {
  screen.SetBackground(1);
  screen.ClearArea();
  const VideoPage before = page;
  console.Type("ab");
  EXPECT_EQ(Wait(kTriesBeforeNotice), kTriesBeforeNotice);
  EXPECT_EQ(page, before);
  EXPECT_EQ(console.KeysLeft(), 2u);
  EXPECT_EQ(console.NowMs(), LockWaitNotice::kNoticeAfterMs);
  EXPECT_EQ(Wait(1), 1);
  EXPECT_EQ(Notice(), (Lines{
                          "╔═════════════════════════════════════════════════════════════════════╗",
                          "║               Another node is changing pelmorix.msg.                ║",
                          "║                      Waiting for it to finish.                      ║",
                          "║                      Esc gives the change up.                       ║",
                          "╚═════════════════════════════════════════════════════════════════════╝",
                      }));
  const AttrLegend legend = {{0x70, 'g'}};
  EXPECT_EQ(AttrMap(page, 5, 18, 75, 22, legend), Lines(5, std::string(71, 'g')));
  // Keys typed while it shows are read and dropped, an extended key whole.
  EXPECT_EQ(console.KeysLeft(), 0u);
  console.Extended(scan::kDown).Type("q");
  EXPECT_EQ(Wait(100), 100);
  EXPECT_EQ(console.KeysLeft(), 0u);
  notice.WaitOver();
  EXPECT_EQ(page, before);
  EXPECT_TRUE(log.given_up.empty());
  EXPECT_EQ(toolkit.Windows().Count, 0);
}

TEST_F(LockWaitNoticeTest, EscGivesTheChangeUpAndTheLogSaysWhy) {
  struct Row {
    const char* what;
    std::string cause;
    std::string first, second;
  } rows[] = {
      {"another node", "", "Another node is changing pelmorix.msg.", "Waiting for it to finish."},
      {"a directory", ".pelmorix.msg.lock is a directory, not a file",
       "pelmorix.msg cannot be locked:", ".pelmorix.msg.lock is a directory, not a file."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log.given_up.clear();
    console.Esc();
    EXPECT_EQ(Wait(kTriesBeforeNotice + 10, row.cause), kTriesBeforeNotice);
    EXPECT_NE(RowText(page, 19).find(row.first), std::string::npos) << RowText(page, 19);
    EXPECT_NE(RowText(page, 20).find(row.second), std::string::npos) << RowText(page, 20);
    ASSERT_EQ(log.given_up.size(), 1u);
    EXPECT_EQ(log.given_up[0].file, "pelmorix.msg");
    EXPECT_EQ(log.given_up[0].cause, row.cause);
    EXPECT_EQ(log.given_up[0].waited.count(), LockWaitNotice::kNoticeAfterMs);
    notice.WaitOver();
    EXPECT_EQ(toolkit.Windows().Count, 0);
  }
}

// The cause may change while the wait goes on (the planted name removed, then
// held by a node): the notice follows it.
TEST_F(LockWaitNoticeTest, TheNoticeFollowsTheCause) {
  Wait(kTriesBeforeNotice + 1, ".pelmorix.msg.lock is a FIFO, not a file");
  EXPECT_NE(RowText(page, 20).find(".pelmorix.msg.lock is a FIFO, not a file."), std::string::npos);
  Wait(1);
  EXPECT_NE(RowText(page, 19).find("Another node is changing pelmorix.msg."), std::string::npos);
  EXPECT_EQ(RowText(page, 20).find("FIFO"), std::string::npos);
  notice.WaitOver();
}

// Ctrl-Break and the end requests end a waiting program at once, as at any key
// wait, without waiting on.
TEST(LockWaitNoticeEnd, AnEndRequestEndsTheWaitAtOnce) {
  struct Row {
    const char* what;
    void (*raise)(Runtime&);
    int code;
  } rows[] = {
      {"SIGTERM", [](Runtime& runtime) { runtime.RaiseTermination(15); }, 143},
      {"SIGHUP", [](Runtime& runtime) { runtime.RaiseTermination(1); }, 129},
      {"Ctrl-Break", [](Runtime& runtime) { runtime.RaiseBreak(); }, 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScreenRig rig(VideoPage::kPageSize);
    LockWaitNotice notice(rig.toolkit, nullptr);
    row.raise(rig.runtime);
    int code = -1;
    try {
      notice.KeepWaiting("pelmorix.dat", "");
    } catch (const ProgramEnded& ended) {
      code = ended.exit_code;
    }
    EXPECT_EQ(code, row.code);
    EXPECT_TRUE(rig.console.Pauses().empty());
  }
}

}  // namespace
}  // namespace pelmorix
