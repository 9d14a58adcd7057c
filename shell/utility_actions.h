#pragma once

#include <cstdint>

#include "screen/toolkit.h"
#include "shell/launcher.h"

namespace pelmorix {

// The utilities menu's line index: one BBS utility each, started by its bare file
// name from the current directory through LaunchUtility. WcPro and Wildcat local
// are preceded by the warning about the node variables; WcPro and WcreNum ask for
// a parameter of up to 12 characters. Any other index does nothing.
void UtilityMenuAction(Toolkit& toolkit, Launcher& launcher, int16_t index);

}  // namespace pelmorix
