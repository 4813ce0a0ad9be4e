#pragma once

#include <windows.h>

#include <string_view>

namespace velm {

// Writes every byte to the file, in pieces of at most 1 GiB (WriteFile
// counts in a DWORD). 0 when all went; else the error code of the write that
// failed, ERROR_WRITE_FAULT for one that took nothing and told no error (the
// loop would never end).
DWORD WriteAll(HANDLE file, std::string_view bytes);

}  // namespace velm
