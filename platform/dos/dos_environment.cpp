/*
 * Keeps the variables as NAME=value strings in host spelling, with a null-terminated array of
 * pointers to them as the block for children. Get takes values out through the names' encoding and
 * Set puts them in through it. The pointers refer into the strings themselves, so a change to the
 * strings has to end in Rebuild.
 */
#include "platform/dos/dos_environment.h"

#include <cctype>
#include <utility>

namespace pelmorix {

namespace {

std::string_view NameOf(const std::string& entry) {
  std::size_t equals = entry.find('=');
  return std::string_view(entry).substr(0, equals == std::string::npos ? entry.size() : equals);
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool NamesTheMenuShell(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return path.substr(slash == std::string_view::npos ? 0 : slash + 1) == "pelmorix";
}

}  // namespace

DosEnvironment::DosEnvironment(const char* const* host_environ, NameEncoding names)
    : names_(std::move(names)) {
  for (const char* const* entry = host_environ; entry && *entry; ++entry) {
    entries_.emplace_back(*entry);
  }
  if (!Get("COMSPEC")) {
    // A menu account's SHELL is pelmorix itself: Shell to DOS then gets /bin/sh,
    // not a second menu.
    std::optional<std::string> shell = Get("SHELL");
    bool usable = shell && !shell->empty() && !NamesTheMenuShell(*shell);
    entries_.push_back("COMSPEC=" + (usable ? names_.ToHost(*shell) : std::string("/bin/sh")));
  }
  Rebuild();
}

std::optional<std::string> DosEnvironment::Get(std::string_view name) const {
  std::string wanted = UpperCase(name);
  for (const std::string& entry : entries_) {
    // The stored name is compared as it stands, so a host variable spelled Path is not found by
    // asking for PATH. The size test passes over an entry that has no equals sign, where the
    // substr below would start past the end and throw.
    if (NameOf(entry) == wanted && entry.size() > wanted.size()) {
      return names_.ToDos(std::string_view(entry).substr(wanted.size() + 1));
    }
  }
  return std::nullopt;
}

void DosEnvironment::Set(std::string_view name, std::string_view value) {
  std::string entry = std::string(name) + "=" + names_.ToHost(value);
  for (std::string& existing : entries_) {
    if (NameOf(existing) == name) {
      existing = std::move(entry);
      Rebuild();
      return;
    }
  }
  entries_.push_back(std::move(entry));
  Rebuild();
}

void DosEnvironment::Rebuild() {
  pointers_.clear();
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace pelmorix
