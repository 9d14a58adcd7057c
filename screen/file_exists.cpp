/*
 * Probes by opening: a failure of whatever kind, not just a missing file, gives false.
 */
#include "screen/file_exists.h"

namespace pelmorix {

bool FileExists(DosFiles& files, std::string_view name) {
  DosResult<DosHandle> opened = files.Open(name, OpenAccess::kReadWrite);
  if (!opened.Ok()) return false;
  files.Close(opened.value);
  return true;
}

}  // namespace pelmorix
