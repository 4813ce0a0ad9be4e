#include "platform/parts/keyboard_modes.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

constexpr DWORD kEchoAndLines = ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT;

// Process-wide, not the console's own: the console event handler restores
// the user's mode through them. Set once, before it may read them.
DWORD user_mode = 0;
std::atomic<bool> taken{false};

}  // namespace

void TakeKeyboardModes() {
  if (taken) return;
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!system_calls.GetConsoleMode(input, &user_mode)) return;
  if (system_calls.SetConsoleMode(input, user_mode & ~kEchoAndLines)) taken = true;
}

void RestoreUserModes() {
  if (taken) system_calls.SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), user_mode);
}

void ResumeRunModes() {
  if (taken)
    system_calls.SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), user_mode & ~kEchoAndLines);
}

}  // namespace velm
