#pragma once

namespace pelmorix {

// What a PC program does by swapping the interrupt vectors it took over at
// start-up with the values found then: once before and once after each run, each
// call swapping the two sets.
class VectorExchange {
 public:
  virtual ~VectorExchange() = default;
  virtual void ExchangeVectors() = 0;
};

}  // namespace pelmorix
