#pragma once

#include "platform/dos/name_encoding.h"

namespace pelmorix {

// How names and command lines are spelled on the host in the program's locale,
// which must have been taken (setlocale) first: its codeset, and for a locale of
// one byte a character the character of each byte from 128 up.
NameEncoding HostLocaleNames();

}  // namespace pelmorix
