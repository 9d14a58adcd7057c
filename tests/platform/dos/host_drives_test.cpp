/*
 * Exercises HostDrives, which maps DOS drive letters to host directories, against real directories
 * in a temporary tree. The fixture maps D: and E: into that tree, while C: shows the host's own
 * paths. Tests change directories with DOS paths, then compare the DOS text with the process's
 * real working directory, which moves only for the current drive. That working directory is shared
 * by the whole process, so the order of SelectDrive and ChangeDirectory calls matters in each
 * test.
 */
#include "platform/dos/host_drives.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

// Counted from A = 0, as SelectDrive and CurrentDrive count, so C: is 2. CurrentDirectoryText and
// FreeSpace count from A = 1 and take 0 for the current drive, hence the kDriveD + 1 in calls to
// them.
constexpr int kDriveD = 3;
constexpr int kDriveE = 4;

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string HostCwd() {
  return std::filesystem::current_path().string();
}

class HostDrivesTest : public ::testing::Test {
 protected:
  HostDrivesTest() {
    tmp_.MakeDirectory("d/Sub/Deeper");
    tmp_.MakeDirectory("e/Other");
    tmp_.Write("d/Sub/file.txt", "");
  }
  // Declared before drives_, whose initializer needs the path; swapping the two would read tmp_
  // before it is built.
  TempDir tmp_;
  HostDrives drives_{"D=" + tmp_.Path() + "/d;E=" + tmp_.Path() + "/e"};
};

TEST_F(HostDrivesTest, EachDriveKeepsItsDirectoryAndTheHostFollowsTheCurrentOne) {
  std::string start = HostCwd();
  EXPECT_EQ(drives_.CurrentDrive(), 2);
  EXPECT_EQ(drives_.CurrentDirectoryText(0).value, "C:" + Backslashed(start));

  // Another drive's directory changes without moving the host.
  EXPECT_EQ(drives_.ChangeDirectory("D:\\sub\\deeper"), DosError::kNone);
  EXPECT_EQ(drives_.CurrentDrive(), 2);
  EXPECT_EQ(HostCwd(), start);
  EXPECT_EQ(drives_.CurrentDirectoryText(kDriveD + 1).value, "D:\\Sub\\Deeper");
  // No backslash after the colon: the path is relative to E:'s own directory, still its root here,
  // and not to the current drive's.
  EXPECT_EQ(drives_.ChangeDirectory("e:OTHER"), DosError::kNone);
  EXPECT_EQ(drives_.CurrentDirectoryText(kDriveE + 1).value, "E:\\Other");

  // Selecting a drive takes the host to that drive's directory, for children.
  ASSERT_EQ(drives_.SelectDrive(kDriveD), DosError::kNone);
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/Sub/Deeper");
  EXPECT_EQ(drives_.CurrentDirectoryText(0).value, "D:\\Sub\\Deeper");
  // D: is now the current drive, so a change of its directory moves the host at once.
  EXPECT_EQ(drives_.ChangeDirectory(".."), DosError::kNone);
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/Sub");
  EXPECT_EQ(drives_.ChangeDirectory("\\"), DosError::kNone);
  EXPECT_EQ(drives_.CurrentDirectoryText(0).value, "D:\\");

  ASSERT_EQ(drives_.SelectDrive(kDriveE), DosError::kNone);
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/e/Other");
  ASSERT_EQ(drives_.SelectDrive(2), DosError::kNone);
  EXPECT_EQ(HostCwd(), start);
}

TEST_F(HostDrivesTest, CDriveShowsTheHostPathInItsOwnSpellingAndRoundTrips) {
  // C: starts at the host's root, so the whole host path follows the colon. Upper-casing it means
  // that each component has to be found without regard to case, and the text must come back in the
  // host's spelling.
  std::string typed = Backslashed(tmp_.Path() + "/D/SUB");
  std::transform(typed.begin(), typed.end(), typed.begin(), ::toupper);
  ASSERT_EQ(drives_.ChangeDirectory("C:" + typed), DosError::kNone);
  std::string text = drives_.CurrentDirectoryText(3).value;
  EXPECT_EQ(text, "C:" + Backslashed(tmp_.Path() + "/d/Sub"));
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/Sub");
  // Going to the root first makes the next change depend on the text alone, not on where the drive
  // already was.
  ASSERT_EQ(drives_.ChangeDirectory("\\"), DosError::kNone);
  EXPECT_EQ(drives_.ChangeDirectory(text), DosError::kNone);
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/Sub");
}

TEST_F(HostDrivesTest, ALongDirectoryTextIsNeverCutShort) {
  std::string relative = "d";
  for (int i = 0; i < 14; ++i) relative += "/Directory-Name-Number-" + std::to_string(i);
  tmp_.MakeDirectory(relative);
  // Drops the leading d/, since D: is mapped to that directory and its paths start below it.
  std::string typed = Backslashed(relative.substr(2));
  std::transform(typed.begin(), typed.end(), typed.begin(), ::tolower);
  ASSERT_EQ(drives_.ChangeDirectory("D:\\" + typed), DosError::kNone);
  std::string text = drives_.CurrentDirectoryText(kDriveD + 1).value;
  EXPECT_EQ(text, "D:\\" + Backslashed(relative.substr(2)));
  EXPECT_GT(text.size(), 300u);
  ASSERT_EQ(drives_.SelectDrive(kDriveD), DosError::kNone);
  EXPECT_EQ(HostCwd(), tmp_.Path() + "/" + relative);
}

// Directories typed in code page 437 reach the host's UTF-8 names, and every host
// name comes back in a form that changes back to it, whatever its bytes.
TEST_F(HostDrivesTest, NamesCrossInTheLocalesEncodingAndComeBackToTheSameDirectory) {
  // A second mapping of D: that is given an encoding; the fixture's drives_ has none and serves
  // for the contrast at the end. Characters that code page 437 lacks, and bytes that are not valid
  // UTF-8, appear as %XX. A percent sign is itself written %25, so the host name 100%25 is shown
  // as 100%2525 and changes back unambiguously.
  HostDrives drives("D=" + tmp_.Path() + "/d", NameEncoding::Utf8());
  struct Row {
    const char* host;   // made on the host, below D:
    const char* typed;  // what the sysop types
    const char* shown;  // the current directory text
  } rows[] = {
      {"caf\xC3\xA9", "D:\\CAF\x82", "D:\\caf\x82"},
      {"\xC3\xA9"
       "diteur/\xC2\xA3",
       "D:\\\x82"
       "diteur\\\x9C",
       "D:\\\x82"
       "diteur\\\x9C"},
      {"\xE2\x82\xAC"
       "uro",
       "D:\\%e2%82%acURO", "D:\\%E2%82%ACuro"},
      {"l\xE9gacy", "D:\\L%E9GACY", "D:\\l%E9gacy"},
      {"100%25", "D:\\100%2525", "D:\\100%2525"},
  };
  for (const Row& row : rows) {
    tmp_.MakeDirectory(std::string("d/") + row.host);
    ASSERT_EQ(drives.ChangeDirectory(row.typed), DosError::kNone) << row.host;
    ASSERT_EQ(drives.SelectDrive(kDriveD), DosError::kNone);
    EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/" + row.host);
    std::string shown = drives.CurrentDirectoryText(0).value;
    EXPECT_EQ(shown, row.shown) << row.host;
    ASSERT_EQ(drives.ChangeDirectory("\\"), DosError::kNone);
    ASSERT_EQ(drives.ChangeDirectory(shown), DosError::kNone) << shown;
    EXPECT_EQ(HostCwd(), tmp_.Path() + "/d/" + row.host);
    // Back to C:, so that the next row again changes D: while it is not current and moves the host
    // by selecting it.
    ASSERT_EQ(drives.SelectDrive(2), DosError::kNone);
  }
  // The bytes as typed are another name: nothing of that spelling is there.
  EXPECT_EQ(drives_.ChangeDirectory("D:\\CAF\x82"), DosError::kPathNotFound);
}

TEST_F(HostDrivesTest, InvalidDrivesAndMissingDirectoriesAreRefused) {
  struct Row {
    std::string path;
    DosError error;
  } rows[] = {
      {"Q:\\", DosError::kInvalidDrive},        {"A:", DosError::kInvalidDrive},
      {"D:\\missing", DosError::kPathNotFound}, {"D:\\sub\\file.txt", DosError::kPathNotFound},
      {"D:\\..", DosError::kPathNotFound},
  };
  for (const Row& row : rows) EXPECT_EQ(drives_.ChangeDirectory(row.path), row.error) << row.path;
  // None of the refused changes above moved D: from its root.
  EXPECT_EQ(drives_.CurrentDirectoryText(kDriveD + 1).value, "D:\\");
  EXPECT_EQ(drives_.SelectDrive(0), DosError::kInvalidDrive);
  // Z: is 25 in this count, so 26 is the first number past the letters; in the other count, used
  // below, that is 27.
  EXPECT_EQ(drives_.SelectDrive(26), DosError::kInvalidDrive);
  EXPECT_EQ(drives_.CurrentDrive(), 2);
  EXPECT_EQ(drives_.CurrentDirectoryText(1).error, DosError::kInvalidDrive);
  EXPECT_EQ(drives_.CurrentDirectoryText(27).error, DosError::kInvalidDrive);
}

TEST_F(HostDrivesTest, FreeSpaceComesFromTheDrivesFileSystemAndFFFFhForNoDrive) {
  // Drives 1 and 17 are A: and Q:, neither of them mapped. The failure is told by the value in
  // this field, as the result has no separate error.
  EXPECT_EQ(drives_.FreeSpace(1).sectors_per_cluster, 0xFFFF);
  EXPECT_EQ(drives_.FreeSpace(17).sectors_per_cluster, 0xFFFF);
  ASSERT_EQ(drives_.ChangeDirectory("D:\\sub"), DosError::kNone);
  struct statvfs info {};
  ASSERT_EQ(statvfs((tmp_.Path() + "/d/Sub").c_str(), &info), 0);
  // The factors are widened to 64 bits before multiplying, so large disks do not overflow.
  // f_bavail counts the blocks an unprivileged user may take, which can be fewer than those free.
  DiskFree expected =
      DosDiskFree(uint64_t{info.f_bavail} * info.f_frsize, uint64_t{info.f_blocks} * info.f_frsize);
  DiskFree free = drives_.FreeSpace(kDriveD + 1);
  // 64 sectors of 512 bytes make a 32 KiB cluster, so the margin of 64 clusters below allows for 2
  // MiB of change.
  EXPECT_EQ(free.sectors_per_cluster, 64);
  EXPECT_EQ(free.bytes_per_sector, 512);
  // Allow for other writers on the same file system between the two looks.
  EXPECT_NEAR(free.free_clusters, expected.free_clusters, 64);
  EXPECT_EQ(free.total_clusters, expected.total_clusters);
}

}  // namespace
}  // namespace pelmorix
