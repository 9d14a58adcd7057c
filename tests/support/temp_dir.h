#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pelmorix {

// A directory of its own in the temporary directory (TMPDIR, else /tmp) for one
// test, removed afterwards; the host's current directory is put back too, since
// drive tests move it.
class TempDir {
 public:
  TempDir() : saved_cwd_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmorix-dos-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::current_path(saved_cwd_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  void Write(const std::string& relative, const std::string& content) const {
    std::ofstream(*this / relative, std::ios::binary) << content;
  }
  std::string Read(const std::string& relative) const {
    std::ifstream in(*this / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::symlink_status(*this / relative));
  }
  void MakeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  // Names in the directory, to show that nothing was left beside a file.
  int EntryCount(const std::string& relative = ".") const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(*this / relative)) {
      ++count;
    }
    return count;
  }

 private:
  std::filesystem::path saved_cwd_;
  std::string path_;
};

}  // namespace pelmorix
