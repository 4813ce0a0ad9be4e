#pragma once

// How much heap memory a step of a test holds at most. The unit tests
// replace the global operator new and delete so that every allocation of
// the code under test is counted.

#include <cstddef>

namespace velm::test_support {

class HeapPeak {
 public:
  // Counts from now on, above what is held now.
  HeapPeak();
  // The most bytes held at once since the start, above what was held then.
  std::size_t Bytes() const;

 private:
  std::size_t base_;
};

}  // namespace velm::test_support
