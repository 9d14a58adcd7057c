#include "platform/process/host_vector_exchange.h"

namespace pelmorix {

void HostVectorExchange::ExchangeVectors() {
  if (!handed_back_) {
    // The terminal shows the page only at waits; the child must start on the
    // screen as the launcher left it, so it is shown before the hand-over.
    screen_.Present();
    console_.ReleaseTerminal();
    signals_.HandOver();
  } else {
    signals_.TakeOver();
    console_.ReclaimTerminal();
  }
  handed_back_ = !handed_back_;
}

}  // namespace pelmorix
