#pragma once

#include <sys/types.h>

#include <array>
#include <csignal>

#include "platform/parts/written_files.h"

namespace velm {

// The signals that must reach a running command too. Each command runs in a
// process group of its own, so a signal sent to velm alone (by kill, or by
// the terminal to velm's group) would otherwise never reach the command, nor
// what the command started through a shell that forks. Ctrl-C (SIGINT) and
// the quit key (SIGQUIT) are passed on and velm survives them; a
// termination (SIGTERM) or hang-up (SIGHUP) is passed on, velm waits until
// nothing of the commands' groups is left, and then ends by it without a
// word more.
inline constexpr std::array<int, 4> kRelayedSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// From now on, each relayed signal that reaches velm goes to the process
// group led by the command `leader` as well. captured_output is the read end
// of the pipe that holds the command's output, or -1 for a command with
// velm's own standard streams; it must stay open until the group is
// forgotten. written (or nullptr) are the files the command writes: when a
// termination ends the groups and the leader did not exit with 0, a
// partial one goes before velm ends; it must outlive the relay. Call with
// kRelayedSignals blocked, right after the command started, so that no
// signal falls between. The first command in installs the relay; a signal
// velm ignored from its start stays ignored.
void RelayToCommandGroup(pid_t leader, int captured_output, const WrittenFiles* written);

// Ends the relay to a command that has ended. Call with kRelayedSignals
// blocked and before the command is reaped, so that no signal is ever sent
// to its process id once the system may give it to another process. The
// last command out puts back the handlers that were there before.
void ForgetCommandGroup(pid_t leader);

// The terminal on fd has been handed to a command's group (-1: to none):
// when a signal ends velm meanwhile, velm takes the terminal back first.
void NoteTerminalHandedOn(int fd);

// Ends every command group as a termination does (SIGTERM) and waits until
// nothing of them is left, reaping the leaders, then deletes the partial
// outputs of those that did not exit with 0: for an end of velm that no
// signal caused.
void EndCommandGroups();

// Whether SIGINT has reached velm while a command ran, or was typed at the
// terminal velm had lent a command (NoteInterruptTyped).
bool InterruptRelayed();

// A command that had the terminal's foreground ended by SIGINT: Ctrl-C
// typed there reaches the foreground group alone, but was meant for velm
// too, as a shell's job control takes it. Counts unless velm ignores
// SIGINT.
void NoteInterruptTyped();
// Whether that happened: velm's own process group has not seen the Ctrl-C.
bool InterruptTyped();

}  // namespace velm
