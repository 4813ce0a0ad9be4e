#pragma once

namespace velm {

// Whether the descriptor is velm's controlling terminal and velm's process
// group has its foreground: only then may velm hand the terminal on.
bool HoldsTerminalForeground(int fd);

// Makes velm's process group the terminal's foreground again, as a shell
// takes it back from a job. velm asks from the background, where SIGTTOU
// would stop it, so that signal is held back meanwhile. Async-signal-safe.
void TakeTerminalForeground(int fd);

}  // namespace velm
