#pragma once

#include "platform/dos/dos_environment.h"

namespace pelmorix {

// The program's DOS environment made from the host's own (environ), its values
// crossing through the locale's encoding.
DosEnvironment HostDosEnvironment(const NameEncoding& names);

}  // namespace pelmorix
