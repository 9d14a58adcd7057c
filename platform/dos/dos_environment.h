#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/name_encoding.h"

namespace pelmorix {

// The DOS environment of the program: the host environment, plus COMSPEC when the
// host has none (DOS always sets it), plus the variables the program adds for its
// children. Like the DOS environment block, which is a memory block of its own,
// this object must live outside the program's swap region: children are started
// with its block while that region is inaccessible. The block holds the host's
// spelling; values are read and set in code page 437 through the names' encoding.
class DosEnvironment {
 public:
  // host_environ is an execve-style array (environ on the host); null gives an
  // empty one. A COMSPEC that is not set at all is supplied from SHELL in the same
  // array (unless SHELL is pelmorix, a menu account's), else /bin/sh; an empty
  // COMSPEC stays empty.
  explicit DosEnvironment(const char* const* host_environ,
                          NameEncoding names = NameEncoding::Unchanged());
  DosEnvironment(const DosEnvironment&) = delete;
  DosEnvironment& operator=(const DosEnvironment&) = delete;

  // The value of a variable; the name is taken in upper case, as DOS stores names.
  std::optional<std::string> Get(std::string_view name) const;
  // Adds a variable to what children get, or replaces its value. The name is kept
  // as written (host names are case-sensitive).
  void Set(std::string_view name, std::string_view value);
  // The block children get: NUL-terminated "NAME=value" strings, then a null.
  // Valid until the next Set.
  char* const* Block() const { return pointers_.data(); }

 private:
  void Rebuild();

  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
  NameEncoding names_;
};

}  // namespace pelmorix
