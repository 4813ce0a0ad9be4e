#pragma once

#include <windows.h>

namespace velm {

// The key a console key-down event stands for: 27 for Escape (known by its
// virtual-key code, as its character is 0 under Wine), the character for
// any other key that gives one, a negative value for a cursor or function
// key, and 0 for a key that is only a modifier (Shift, Ctrl, Alt, the lock
// keys, Windows keys), which is no key press of its own.
int KeyOfEvent(WORD virtual_key, wchar_t character);

// Wine's console starts taking in what is typed on its terminal only when a
// program first waits on its input; doing that at the start lets keys typed
// ahead of the run arrive by the first poll. A Windows console has them
// already, and the wait takes no time.
void WatchConsoleInput(HANDLE input);

// One waiting key from the console input, without waiting: 0 when none
// waits or the handle is not a console (then nothing is read). Events that
// are no key press are consumed on the way.
int PollConsoleKey(HANDLE input);

}  // namespace velm
