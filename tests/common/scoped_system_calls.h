#pragma once

// The table of system calls the platform calls through (platform/posix or
// platform/windows system_calls.h), which a test changes to drive the real
// code down the path a failing system takes: while an object of this type
// lives the test may change it, and once the object goes, or the test calls
// Restore to go on with the real calls, the table holds the system's own.

#ifdef _WIN32
#include "platform/windows/system_calls.h"
#else
#include "platform/posix/system_calls.h"
#endif

namespace velm::test_support {

class ScopedSystemCalls {
 public:
  ScopedSystemCalls() = default;
  ~ScopedSystemCalls() { Restore(); }
  ScopedSystemCalls(const ScopedSystemCalls&) = delete;
  ScopedSystemCalls& operator=(const ScopedSystemCalls&) = delete;

  // The system's own calls from here on, whatever the test changed.
  void Restore() { system_calls = kSystemCalls; }
};

}  // namespace velm::test_support
