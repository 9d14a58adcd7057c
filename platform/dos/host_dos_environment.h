#pragma once

#include "platform/dos/dos_environment.h"

namespace pelmorix {

// The program's DOS environment made from the host's own (environ).
DosEnvironment HostDosEnvironment();

}  // namespace pelmorix
