/*
 * Checks that a bare name resolves only to an executable regular file in the directory of the
 * running test binary, and that a path is recognised as that binary even through a symbolic link.
 * Both tests locate themselves through /proc/self/exe, so they need Linux, and the first also
 * needs its own directory to be writable.
 */
#include "platform/process/host_installed_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace pelmorix {
namespace {

namespace fs = std::filesystem;

// Files made beside the test program itself, removed again at the end.
TEST(ProgramBesideSelf, OnlyAnExecutableFileBesideTheRunningProgram) {
  const fs::path beside = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps two runs from the same directory out of each other's files.
  const std::string tag = "beside-" + std::to_string(getpid());
  const fs::path program = beside / (tag + "-program");
  const fs::path plain = beside / (tag + "-plain");
  const fs::path directory = beside / (tag + "-directory");
  std::ofstream(program) << "#!/bin/sh\n";
  std::ofstream(plain) << "#!/bin/sh\n";
  chmod(program.c_str(), 0755);
  chmod(plain.c_str(), 0644);
  fs::create_directory(directory);

  // Drive C has the host's root as its root, so /build/beside-42-program is expected as
  // C:\build\beside-42-program.
  std::string dos_name = "C:" + program.string();
  std::replace(dos_name.begin(), dos_name.end(), '/', '\\');
  EXPECT_EQ(ProgramBesideSelf(tag + "-program"), dos_name);
  for (const char* none : {"-plain", "-directory", "-missing"})
    EXPECT_EQ(ProgramBesideSelf(tag + none), "") << none;

  fs::remove(program);
  fs::remove(plain);
  fs::remove(directory);
}

// The running program through any of its names, and no other file.
TEST(IsRunningProgram, TheSameFileThroughAnyName) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const fs::path link = fs::temp_directory_path() / ("self-link-" + std::to_string(getpid()));
  fs::create_symlink(self, link);
  EXPECT_TRUE(IsRunningProgram(self.string()));
  EXPECT_TRUE(IsRunningProgram(link.string()));
  EXPECT_FALSE(IsRunningProgram("/bin/sh"));
  EXPECT_FALSE(IsRunningProgram(self.string() + "-missing"));
  fs::remove(link);
}

}  // namespace
}  // namespace pelmorix
