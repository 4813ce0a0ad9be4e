// velm_test_helper: a command for the Windows platform tests to start.
//   wait-for FILE   ends once FILE exists (further arguments are ignored)
//   stdin-bytes     reads standard input to its end and says how much came
//   interleave      writes to standard output, error and output again
#include <windows.h>

#include <string>

namespace {

void Write(DWORD standard, const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(standard), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"wait-for" && argc >= 3) {
    while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(10);
    return 0;
  }
  if (mode == L"stdin-bytes") {
    char buffer[4096];
    DWORD got = 0;
    unsigned long total = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
      total += got;
    }
    Write(STD_OUTPUT_HANDLE, "stdin " + std::to_string(total) + "\r\n");
    return 0;
  }
  if (mode == L"interleave") {
    Write(STD_OUTPUT_HANDLE, "out 1\r\n");
    Write(STD_ERROR_HANDLE, "err 2\r\n");
    Write(STD_OUTPUT_HANDLE, "out 3\r\n");
    return 0;
  }
  return 64;
}
