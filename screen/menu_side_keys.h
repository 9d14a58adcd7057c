#pragma once

#include <cstdint>

namespace pelmorix {

// Keys that a menu hands to its owner without leaving its loop, such as the
// shell's Alt-F5 (the user screen) on its bar and in its pull-downs. A key taken
// here does nothing else: the menu goes on with the same item highlighted.
class MenuSideKeys {
 public:
  // True when the key (as GetKey gives it, in upper case) was taken.
  virtual bool TakeMenuKey(uint8_t key) = 0;

 protected:
  ~MenuSideKeys() = default;
};

}  // namespace pelmorix
