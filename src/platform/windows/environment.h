#pragma once

#include <optional>
#include <string>

namespace velm {

// The value of an environment variable as the process has it now; nothing
// when it is not set.
std::optional<std::wstring> WideEnvironmentValue(const wchar_t* name);

}  // namespace velm
