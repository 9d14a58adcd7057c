#pragma once

#include <string_view>

#include "platform/dos/dos_files.h"

namespace pelmorix {

// Whether a file of that name can be opened for reading and writing, so a
// read-only file counts as absent. The handle is closed again at once; nothing is
// shown and no error is left pending.
bool FileExists(DosFiles& files, std::string_view name);

}  // namespace pelmorix
