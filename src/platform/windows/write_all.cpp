#include "platform/windows/write_all.h"

#include <algorithm>
#include <cstddef>

#include "platform/windows/system_calls.h"

namespace velm {

DWORD WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!system_calls.WriteFile(file, bytes.data(), chunk, &written, nullptr))
      return GetLastError();
    if (written == 0) return ERROR_WRITE_FAULT;
    bytes.remove_prefix(written);
  }
  return 0;
}

}  // namespace velm
