/*
 * Checks the steps from a DOS file name to a host path: reading the drive setting, and resolving a
 * name against a drive's current directory and the real files. It also checks how free space is
 * put into the 16-bit numbers of the DOS call. Drives are numbered from 0 for A:, so D: is 3.
 */
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/dos/dos_drives.h"
#include "platform/dos/host_drives.h"
#include "tests/support/temp_dir.h"

namespace pelmorix {
namespace {

// Blanks around entries and a closing slash are dropped, and dots are worked out, so /a/./b/../c
// becomes /a/c. An entry that can't be used is left out without an error.
TEST(DriveMappingTest, ParsesLettersToAbsoluteHostDirectories) {
  struct Row {
    std::string setting;
    std::map<int, std::string> drives;
  } rows[] = {
      {"", {}},
      {"D=/srv/bbs;E=/mnt/cd", {{3, "/srv/bbs"}, {4, "/mnt/cd"}}},
      {" d=/srv/bbs/ ; e=/a/./b/../c", {{3, "/srv/bbs"}, {4, "/a/c"}}},
      // C: is always the host root; relative roots and non-letters are ignored.
      {"C=/home;F=relative;1=/x;G:/y;H=", {}},
      {"Z=/", {{25, "/"}}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseDriveMapping(row.setting), row.drives) << row.setting;
  }
}

TEST(DosDiskFreeTest, SectorsOf512In64SectorClustersCappedAt65535) {
  // One cluster is 32768 bytes.
  constexpr uint64_t kCluster = 512 * 64;
  struct Row {
    uint64_t free_bytes, total_bytes;
    // Part clusters are rounded down, so one byte short of a cluster counts as 0. 65536 clusters
    // no longer fit in 16 bits and are given as 65535.
    uint16_t free_clusters, total_clusters;
  } rows[] = {
      {0, 0, 0, 0},
      {kCluster - 1, kCluster, 0, 1},
      {kCluster * 100 + 5, kCluster * 200, 100, 200},
      {kCluster * 65535, kCluster * 65535, 65535, 65535},
      {kCluster * 65536, uint64_t{1} << 40, 65535, 65535},
  };
  for (const Row& row : rows) {
    DiskFree free = DosDiskFree(row.free_bytes, row.total_bytes);
    // The cluster size does not grow with the disk, so a large disk shows at most 65535 * 32768
    // bytes, just under 2 GB.
    EXPECT_EQ(free.sectors_per_cluster, 64) << row.free_bytes;
    EXPECT_EQ(free.bytes_per_sector, 512) << row.free_bytes;
    EXPECT_EQ(free.free_clusters, row.free_clusters) << row.free_bytes;
    EXPECT_EQ(free.total_clusters, row.total_clusters) << row.free_bytes;
  }
}

TEST(ResolveNameTest, MatchesEachComponentWithoutCaseAndKeepsHostSpelling) {
  TempDir tmp;
  tmp.MakeDirectory("Data/Sub");
  tmp.Write("Data/Menu.DAT", "");
  // These two names differ only in case, which needs a host file system that tells them apart. An
  // exact match must win over one that ignores case.
  tmp.Write("Data/CASE.TXT", "");
  tmp.Write("Data/Case.txt", "");
  tmp.Write("plain", "");
  DriveTable drives({{3, tmp.Path()}});
  // With D: current, names without a drive letter are looked up there.
  drives.SetCurrent(3);
  HostDirectoryLookup lookup;

  // The last part of a file name may be missing on the host and then keeps the spelling typed, as
  // in New.Msg, but a missing directory before it is an error. So is going above the root with
  // dots. One name holds a zero byte and is built with its length, 18, because the literal would
  // otherwise stop there; resolving ends at that byte.
  struct Row {
    std::string name;
    NameUse use;
    std::vector<std::string> current;  // D:'s current directory
    DosError error;
    std::string host_below_tmp;
  } rows[] = {
      {"D:\\DATA\\MENU.DAT", NameUse::kFile, {}, DosError::kNone, "/Data/Menu.DAT"},
      {"d:/data/menu.dat", NameUse::kFile, {}, DosError::kNone, "/Data/Menu.DAT"},
      {"menu.dat", NameUse::kFile, {"Data"}, DosError::kNone, "/Data/Menu.DAT"},
      {"..\\DATA\\SUB\\..\\menu.dat", NameUse::kFile, {"Data"}, DosError::kNone, "/Data/Menu.DAT"},
      {"data\\New.Msg", NameUse::kFile, {}, DosError::kNone, "/Data/New.Msg"},
      {"\\data\\a-name-longer-than-eight.extension",
       NameUse::kFile,
       {"Data"},
       DosError::kNone,
       "/Data/a-name-longer-than-eight.extension"},
      {"data\\Case.txt", NameUse::kFile, {}, DosError::kNone, "/Data/Case.txt"},
      {"data\\CASE.TXT", NameUse::kFile, {}, DosError::kNone, "/Data/CASE.TXT"},
      {std::string("data\\menu.dat\0junk", 18),
       NameUse::kFile,
       {},
       DosError::kNone,
       "/Data/Menu.DAT"},
      {"D:\\data\\sub", NameUse::kDirectory, {}, DosError::kNone, "/Data/Sub"},
      {"D:", NameUse::kDirectory, {"Data"}, DosError::kNone, "/Data"},
      {"D:\\nodir\\x.dat", NameUse::kFile, {}, DosError::kPathNotFound, ""},
      {"D:\\plain\\x.dat", NameUse::kFile, {}, DosError::kPathNotFound, ""},
      {"D:\\data\\menu.dat", NameUse::kDirectory, {}, DosError::kPathNotFound, ""},
      {"D:\\..\\x", NameUse::kFile, {}, DosError::kPathNotFound, ""},
      {"Q:\\x", NameUse::kFile, {}, DosError::kInvalidDrive, ""},
      {"1:x", NameUse::kFile, {}, DosError::kInvalidDrive, ""},
  };
  for (const Row& row : rows) {
    // Set anew for every row, so no row depends on the one before.
    drives.SetDirectory(3, row.current);
    DosResult<ResolvedName> resolved = ResolveName(drives, lookup, row.name, row.use);
    EXPECT_EQ(resolved.error, row.error) << row.name;
    // A refused name has no host path to compare.
    if (resolved.Ok()) {
      EXPECT_EQ(resolved.value.host_path, tmp.Path() + row.host_below_tmp) << row.name;
    }
  }
}

}  // namespace
}  // namespace pelmorix
