/*
 * Checks how DosEnvironment presents a host's variables to DOS code and to child processes, and
 * how a kernel release string becomes a DOS version. Each environment is built from a
 * null-terminated array like the host's own; Get shows what a program would see, and Entries
 * copies the block meant for children so that it can be counted and compared.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_info.h"

namespace pelmorix {
namespace {

std::vector<std::string> Entries(const DosEnvironment& environment) {
  std::vector<std::string> entries;
  for (char* const* entry = environment.Block(); *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

// Every row needs a comspec value, since the test dereferences it; an empty string stands for a
// COMSPEC that is set but empty.
struct ComspecRow {
  const char* name;
  std::vector<const char*> host;
  std::optional<std::string> comspec;
};

class ComspecTest : public testing::TestWithParam<ComspecRow> {};

TEST_P(ComspecTest, SuppliedOnlyWhenNotSetAtAllAndPassedToChildren) {
  std::vector<const char*> host = GetParam().host;
  // The block must end with a null pointer, which is also why the loop below stops one short of
  // host.size().
  host.push_back(nullptr);
  DosEnvironment environment(host.data());
  EXPECT_EQ(environment.Get("COMSPEC"), GetParam().comspec);
  // The name asked for is turned to upper case, but the host's names are not: a host variable
  // called comspec is never found.
  EXPECT_EQ(environment.Get("comspec"), GetParam().comspec);
  std::vector<std::string> entries = Entries(environment);
  // Exactly one entry: a COMSPEC the host already had must not be added a second time.
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "COMSPEC=" + *GetParam().comspec), 1);
  // Everything the host had reaches the children unchanged.
  for (std::size_t i = 0; i + 1 < host.size(); ++i) EXPECT_EQ(entries[i], host[i]);
}

// Without a COMSPEC the value comes from SHELL, and from /bin/sh when SHELL is missing or empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, ComspecTest,
    testing::Values(
        ComspecRow{"FromShell", {"HOME=/root", "SHELL=/bin/bash"}, "/bin/bash"},
        ComspecRow{"NoShell", {"HOME=/root"}, "/bin/sh"},
        ComspecRow{"EmptyShell", {"SHELL="}, "/bin/sh"},
        ComspecRow{"KeptAsSet", {"COMSPEC=/usr/bin/zsh", "SHELL=/bin/bash"}, "/usr/bin/zsh"},
        ComspecRow{"EmptyStaysEmpty", {"COMSPEC=", "SHELL=/bin/bash"}, ""},
        ComspecRow{"LowerCaseNameIsAnotherVariable", {"comspec=/x", "SHELL=/bin/ksh"}, "/bin/ksh"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DosEnvironmentTest, LooksUpNamesInUpperCaseAndAddsVariablesForChildren) {
  const char* host[] = {"WCNODEID=3", "Mixed=1", nullptr};
  DosEnvironment environment(host);
  EXPECT_EQ(environment.Get("wcnodeid"), "3");
  // This looks for MIXED, which does not match the host's Mixed.
  EXPECT_EQ(environment.Get("Mixed"), std::nullopt);
  // The whole name has to match; the beginning of WCNODEID is not enough.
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
  // Each part is limited to 255, even when its digits overflow an integer, and a part that is
  // missing or not a number counts as 0.
  for (const ReleaseRow& row : rows) {
    DosVersion version = VersionFromRelease(row.release);
    EXPECT_EQ(version.major, row.version.major) << row.release;
    EXPECT_EQ(version.minor, row.version.minor) << row.release;
  }
  EXPECT_GT(HostDosVersion().major, 0);
}

}  // namespace
}  // namespace pelmorix
