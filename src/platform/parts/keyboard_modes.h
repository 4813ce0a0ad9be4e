#pragma once

namespace velm {

// How the keyboard on standard input behaves for a run. While velm runs it
// reads keys itself (KeyPoll), so the terminal or console neither echoes
// them (an Escape would draw "^[" into the screen) nor holds them back for
// a whole line; a sequential command, and whoever comes after velm, gets
// the keyboard as the user left it.

// Learns the user's modes and turns echo and line mode off, when standard
// input is a terminal whose foreground velm's group holds (from the
// background, changing them would stop velm), or a Windows console. From
// then on an ending signal or console event restores them before it ends
// velm.
void TakeKeyboardModes();

// The user's modes back; nothing when they were not taken. Async-signal-
// safe: for every way out, and before a sequential command.
void RestoreUserModes();

// Echo and line mode off again, after a sequential command.
void ResumeRunModes();

}  // namespace velm
