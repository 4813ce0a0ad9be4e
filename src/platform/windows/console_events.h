#pragma once

namespace velm {

// Makes velm answer the console's events: Ctrl-C and Ctrl-Break go on to
// the started commands, or are left to the command velm waits for, or end
// velm; a close, log-off or shut-down ends it. Whatever ends velm deletes
// the output file first. Windows calls the handler on a thread of its own.
// Installing it again changes nothing.
void InstallConsoleEventHandler();

// What the handler calls on. RemoveOutputOnConsoleEvent deletes the output
// file if it exists. PassInterruptToStartedCommands: once a command was
// started, Ctrl-C goes on to the groups of those running and velm survives
// it (true); before that, false.
void RemoveOutputOnConsoleEvent();
bool PassInterruptToStartedCommands();
// Ctrl-C reached velm while it waited for a command that shares its console.
void NoteInterruptReceived();

// While one exists, velm waits for a command that shares its console: Ctrl-C
// reaches that command, which acts on it, and velm survives it.
class ForegroundCommand {
 public:
  ForegroundCommand();
  ~ForegroundCommand();
  ForegroundCommand(const ForegroundCommand&) = delete;
  ForegroundCommand& operator=(const ForegroundCommand&) = delete;
};

}  // namespace velm
