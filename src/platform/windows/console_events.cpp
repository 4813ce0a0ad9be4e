#include "platform/windows/console_events.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/parts/keyboard_modes.h"

namespace velm {

namespace {

// How many commands that share velm's console velm waits for now: a count
// of the process's, as the handler that reads it is.
std::atomic<int> foreground_commands{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (PassInterruptToStartedCommands()) return TRUE;
    if (foreground_commands.load() > 0) {
      NoteInterruptReceived();
      return TRUE;
    }
  }
  RemoveOutputOnConsoleEvent();
  RestoreUserModes();
  // The next handler, the system's, ends velm as the event ends a process.
  return FALSE;
}

}  // namespace

void InstallConsoleEventHandler() {
  static std::once_flag once;
  std::call_once(once, [] { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); });
}

ForegroundCommand::ForegroundCommand() { ++foreground_commands; }

ForegroundCommand::~ForegroundCommand() { --foreground_commands; }

}  // namespace velm
