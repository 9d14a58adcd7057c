/*
 * Reads the kernel release through uname; a failure gives version 0.0.
 */
#include <sys/utsname.h>

#include "platform/dos/dos_info.h"

namespace pelmorix {

DosVersion HostDosVersion() {
  struct utsname names = {};
  if (uname(&names) != 0) return {};
  return VersionFromRelease(names.release);
}

}  // namespace pelmorix
