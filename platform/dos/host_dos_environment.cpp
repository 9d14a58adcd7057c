#include "platform/dos/host_dos_environment.h"

#include <unistd.h>

namespace pelmorix {

DosEnvironment HostDosEnvironment() {
  return DosEnvironment(environ);
}

}  // namespace pelmorix
