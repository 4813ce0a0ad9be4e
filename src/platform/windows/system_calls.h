#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

namespace velm {

// Every call the Windows platform makes to the system for files, processes,
// pipes and the console, made through this one table, so that a test can
// replace a call and drive the real code down the path a full disk, a
// system out of handles or memory, or a short read would take. Each entry
// is the call of its name; a replacement sets the last error as it does.
struct SystemCalls {
  // Each member is named after the Win32 call it stands for, as the POSIX
  // table's are after theirs.
  // NOLINTBEGIN(readability-identifier-naming)
  decltype(&::CreateFileW) CreateFileW;
  decltype(&::ReadFile) ReadFile;
  decltype(&::WriteFile) WriteFile;
  decltype(&::CloseHandle) CloseHandle;
  decltype(&::DuplicateHandle) DuplicateHandle;
  decltype(&::CreatePipe) CreatePipe;
  decltype(&::PeekNamedPipe) PeekNamedPipe;
  decltype(&::CreateProcessW) CreateProcessW;
  decltype(&::WaitForSingleObject) WaitForSingleObject;
  decltype(&::GetExitCodeProcess) GetExitCodeProcess;
  decltype(&::GenerateConsoleCtrlEvent) GenerateConsoleCtrlEvent;
  decltype(&::FindFirstFileExW) FindFirstFileExW;
  decltype(&::FindNextFileW) FindNextFileW;
  decltype(&::FindClose) FindClose;
  decltype(&::GetFileAttributesW) GetFileAttributesW;
  decltype(&::GetFileAttributesExW) GetFileAttributesExW;
  decltype(&::GetFileInformationByHandle) GetFileInformationByHandle;
  decltype(&::GetFileType) GetFileType;
  decltype(&::GetFileSizeEx) GetFileSizeEx;
  decltype(&::GetFinalPathNameByHandleW) GetFinalPathNameByHandleW;
  decltype(&::SetFileInformationByHandle) SetFileInformationByHandle;
  decltype(&::SetEndOfFile) SetEndOfFile;
  decltype(&::MoveFileExW) MoveFileExW;
  decltype(&::DeleteFileW) DeleteFileW;
  decltype(&::GetCurrentDirectoryW) GetCurrentDirectoryW;
  decltype(&::CreateMutexW) CreateMutexW;
  decltype(&::GetConsoleMode) GetConsoleMode;
  decltype(&::SetConsoleMode) SetConsoleMode;
  decltype(&::GetConsoleScreenBufferInfo) GetConsoleScreenBufferInfo;
  decltype(&::WriteConsoleW) WriteConsoleW;
  decltype(&::WriteConsoleOutputW) WriteConsoleOutputW;
  decltype(&::SetConsoleCursorPosition) SetConsoleCursorPosition;
  decltype(&::SetConsoleTextAttribute) SetConsoleTextAttribute;
  decltype(&::FillConsoleOutputCharacterW) FillConsoleOutputCharacterW;
  decltype(&::FillConsoleOutputAttribute) FillConsoleOutputAttribute;
  decltype(&::GetNumberOfConsoleInputEvents) GetNumberOfConsoleInputEvents;
  decltype(&::ReadConsoleInputW) ReadConsoleInputW;
  decltype(&::GetTempPathW) GetTempPathW;
  decltype(&::TerminateProcess) TerminateProcess;
  decltype(&::CreateJobObjectW) CreateJobObjectW;
  decltype(&::AssignProcessToJobObject) AssignProcessToJobObject;
  decltype(&::TerminateJobObject) TerminateJobObject;
  decltype(&::ResumeThread) ResumeThread;
  decltype(&::GetSecurityInfo) GetSecurityInfo;
  decltype(&::ReplaceFileW) ReplaceFileW;
  decltype(&::DeviceIoControl) DeviceIoControl;
  decltype(&::OpenProcess) OpenProcess;
  // NOLINTEND(readability-identifier-naming)
};

// The system's own calls.
extern const SystemCalls kSystemCalls;

// The table the platform calls through; it holds kSystemCalls unless a test
// has changed it.
extern SystemCalls system_calls;

}  // namespace velm
