#pragma once

#include <string>
#include <string_view>

#include "platform/dos/name_encoding.h"

namespace pelmorix {

// The DOS name, on drive C: (the host root), of the executable file `name` in the
// directory the running program was started from, so that programs installed
// together find each other wherever they are started; the host path comes back
// through the names' encoding. Empty when there is no such executable file, or
// when its host path holds a backslash, which a DOS name cannot carry.
std::string ProgramBesideSelf(std::string_view name,
                              const NameEncoding& names = NameEncoding::Unchanged());

// Whether a host file is the running program's own executable (the same file,
// through any link or name).
bool IsRunningProgram(const std::string& host_path);

}  // namespace pelmorix
