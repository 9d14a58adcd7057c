/*
 * Checks how a host environment block becomes a DOS one, and how a kernel release string becomes a
 * DOS version. The environment tests hand DosEnvironment a null-terminated array of NAME=value
 * strings and look at the result from two sides: Get answers the program's own lookups, while
 * Block, read through Entries, is what children would receive. The version test needs no
 * environment and runs a table of strings through VersionFromRelease.
 */
#include "platform/dos/dos_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_version.h"

namespace pelmorix {
namespace {

std::vector<std::string> Entries(const DosEnvironment& environment) {
  std::vector<std::string> entries;
  for (char* const* entry = environment.Block(); *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

TEST(DosEnvironmentTest, ComspecIsSuppliedOnlyWhenNotSetAtAllAndReachesChildren) {
  struct Row {
    const char* name;
    std::vector<const char*> host;
    std::string comspec;
  };
  const Row rows[] = {
      {"from SHELL", {"HOME=/root", "SHELL=/bin/bash"}, "/bin/bash"},
      {"no SHELL", {"HOME=/root"}, "/bin/sh"},
      {"empty SHELL", {"SHELL="}, "/bin/sh"},
      {"a menu account's SHELL", {"SHELL=/usr/bin/pelmorix"}, "/bin/sh"},
      {"a menu account's bare SHELL", {"SHELL=pelmorix"}, "/bin/sh"},
      {"a shell merely named like it", {"SHELL=/opt/pelmorix/bin/bash"}, "/opt/pelmorix/bin/bash"},
      {"kept as set", {"COMSPEC=/usr/bin/zsh", "SHELL=/bin/bash"}, "/usr/bin/zsh"},
      {"empty stays empty", {"COMSPEC=", "SHELL=/bin/bash"}, ""},
      {"lower-case name is another variable", {"comspec=/x", "SHELL=/bin/ksh"}, "/bin/ksh"},
  };
  for (const Row& row : rows) {
    std::vector<const char*> host = row.host;
    // The constructor gets a bare pointer, so this null marks the end; row.host stays without it
    // for the size and order checks.
    host.push_back(nullptr);
    DosEnvironment environment(host.data());
    EXPECT_EQ(environment.Get("COMSPEC"), row.comspec) << row.name;
    // The name asked for is upper-cased first, so this finds COMSPEC even in the row whose host
    // also has comspec=/x.
    EXPECT_EQ(environment.Get("comspec"), row.comspec) << row.name;
    std::vector<std::string> entries = Entries(environment);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "COMSPEC=" + row.comspec), 1) << row.name;
    // Everything the host had reaches the children unchanged, in its order.
    ASSERT_GE(entries.size(), row.host.size()) << row.name;
    for (std::size_t i = 0; i < row.host.size(); ++i)
      EXPECT_EQ(entries[i], row.host[i]) << row.name;
  }
}

TEST(DosEnvironmentTest, LooksUpNamesInUpperCaseAndAddsVariablesForChildren) {
  const char* host[] = {"WCNODEID=3", "Mixed=1", nullptr};
  DosEnvironment environment(host);
  EXPECT_EQ(environment.Get("wcnodeid"), "3");
  // The lookup becomes MIXED while the stored name keeps its case, so Get cannot reach this
  // variable.
  EXPECT_EQ(environment.Get("Mixed"), std::nullopt);
  EXPECT_EQ(environment.Get("WCNODE"), std::nullopt);

  environment.Set("PELMORIX_SHELL", "1234");
  environment.Set("PELMORIX_SHELL", "5678");
  EXPECT_EQ(environment.Get("PELMORIX_SHELL"), "5678");
  std::vector<std::string> entries = Entries(environment);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "PELMORIX_SHELL=5678"), 1);
  EXPECT_EQ(entries.size(), 4u);  // two of the host's, COMSPEC, the added one
}

struct ReleaseRow {
  const char* release;
  DosVersion version;
};

// Parts above 255 stop there instead of wrapping: 300 gives 255, not 300 - 256 = 44. The
// twenty-digit row would overflow even 64 bits, so the limit has to hold while the digits are
// read.
TEST(DosVersionTest, MajorAndMinorOfTheKernelRelease) {
  const ReleaseRow rows[] = {
      {"6.1.0-18-amd64", {6, 1}},
      {"5.15.153.1-microsoft-standard-WSL2", {5, 15}},
      {"4.19", {4, 19}},
      {"3", {3, 0}},
      {"", {0, 0}},
      {"x.y", {0, 0}},
      {"300.1000.0", {255, 255}},
      {"99999999999999999999.2", {255, 2}},
  };
  for (const ReleaseRow& row : rows) {
    DosVersion version = VersionFromRelease(row.release);
    EXPECT_EQ(version.major, row.version.major) << row.release;
    EXPECT_EQ(version.minor, row.version.minor) << row.release;
  }
  EXPECT_GT(HostDosVersion().major, 0);
}

}  // namespace
}  // namespace pelmorix
