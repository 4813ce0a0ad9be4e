#pragma once

#include <string>
#include <string_view>

namespace velm {

// The parts of a Windows path name: '\' and '/' both separate components,
// and a drive ("C:") ends the directory part too.
std::wstring DirectoryPart(std::wstring_view path);
std::string_view LastComponent(std::string_view path);

}  // namespace velm
