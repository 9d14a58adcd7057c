/*
 * Toggles terminal and signals between program and child, taking back in reverse order of release.
 */
#include "platform/process/vectors.h"

namespace pelmorix {

void VectorExchange::Exchange() {
  if (!handed_back_) {
    console_.ReleaseTerminal();
    signals_.HandOver();
  } else {
    signals_.TakeOver();
    console_.ReclaimTerminal();
  }
  handed_back_ = !handed_back_;
}

}  // namespace pelmorix
