#pragma once

#include <string>
#include <string_view>

namespace velm {

// The directory part of a Windows path name, up to its last '\', '/' or a
// drive's ':' ("C:").
std::wstring DirectoryPart(std::wstring_view path);

}  // namespace velm
