#pragma once

// Files, times and the helper program for the tests of the Windows
// platform, on the real file system (under Wine in CI).

#include <windows.h>

#include <string>

#include "platform/platform_test_support.h"

namespace velm::windows_tests {

// Folders and files as the platform's contract makes them: paths are UTF-8
// with backslashes.
using TempFolder = platform_test::Folder;
using platform_test::EntryExists;
using platform_test::MakeFolder;
using platform_test::ReadFile;
using platform_test::WriteFile;

// A moment in UTC; the tests run with local time UTC (TZ=UTC under Wine).
FILETIME FileTimeOf(int year, int month, int day, int hour, int minute, int second,
                    int milliseconds = 0);
void SetLastWriteTime(const std::string& path, const FILETIME& when);

// The test helper program, built next to the test program.
std::string HelperProgram();

}  // namespace velm::windows_tests
