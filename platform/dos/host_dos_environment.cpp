/*
 * Builds the environment directly in the caller's object, since DosEnvironment cannot be copied.
 */
#include "platform/dos/host_dos_environment.h"

#include <unistd.h>

namespace pelmorix {

DosEnvironment HostDosEnvironment(const NameEncoding& names) {
  return DosEnvironment(environ, names);
}

}  // namespace pelmorix
