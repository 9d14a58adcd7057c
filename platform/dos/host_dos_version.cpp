/*
 * Takes the DOS version from uname's release text, or 0.0 on failure.
 */
#include <sys/utsname.h>

#include "platform/dos/dos_version.h"

namespace pelmorix {

DosVersion HostDosVersion() {
  struct utsname names = {};
  if (uname(&names) != 0) return {};
  return VersionFromRelease(names.release);
}

}  // namespace pelmorix
