#include "platform/parts/keyboard_modes.h"

#include <windows.h>

#include <atomic>

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

constexpr DWORD kEchoAndLines = ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT;

// Process-wide, not the console's own: the console event handler restores
// the user's mode through them. Set once, before it may read them.
DWORD userMode = 0;
std::atomic<bool> taken{false};

}  // namespace

void TakeKeyboardModes() {
  if (taken) return;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (!system_calls.GetConsoleMode(input, &userMode)) return;
  if (system_calls.SetConsoleMode(input, userMode & ~kEchoAndLines)) taken = true;
}

void RestoreUserModes() {
  if (taken) system_calls.SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), userMode);
}

void ResumeRunModes() {
  if (taken) system_calls.SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), userMode & ~kEchoAndLines);
}

}  // namespace velm
