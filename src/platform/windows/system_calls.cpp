#include "platform/windows/system_calls.h"

namespace velm {

const SystemCalls kSystemCalls = {
    ::CreateFileW,
    ::ReadFile,
    ::WriteFile,
    ::CloseHandle,
    ::DuplicateHandle,
    ::CreatePipe,
    ::PeekNamedPipe,
    ::CreateProcessW,
    ::WaitForSingleObject,
    ::GetExitCodeProcess,
    ::GenerateConsoleCtrlEvent,
    ::FindFirstFileExW,
    ::FindNextFileW,
    ::FindClose,
    ::GetFileAttributesW,
    ::GetFileInformationByHandle,
    ::GetFileType,
    ::GetFileSizeEx,
    ::GetFinalPathNameByHandleW,
    ::SetFileInformationByHandle,
    ::SetEndOfFile,
    ::MoveFileExW,
    ::DeleteFileW,
    ::GetCurrentDirectoryW,
    ::CreateMutexW,
    ::GetConsoleMode,
    ::SetConsoleMode,
    ::GetConsoleScreenBufferInfo,
    ::WriteConsoleW,
    ::WriteConsoleOutputW,
    ::SetConsoleCursorPosition,
    ::SetConsoleTextAttribute,
    ::FillConsoleOutputCharacterW,
    ::FillConsoleOutputAttribute,
    ::GetNumberOfConsoleInputEvents,
    ::ReadConsoleInputW,
    ::GetTempPathW,
    ::TerminateProcess,
    ::CreateJobObjectW,
    ::AssignProcessToJobObject,
    ::TerminateJobObject,
    ::ResumeThread,
    ::GetSecurityInfo,
};

// Being a copy, it can be changed and later restored from kSystemCalls, which must be defined
// above it to be initialized first.
SystemCalls systemCalls = kSystemCalls;

}  // namespace velm
