/*
 * Takes key presses off the console's input queue without blocking. PollConsoleKey removes records
 * until KeyOfEvent gives a nonzero code, so 0 means both "no key press" and "nothing waits".
 */
#include "platform/windows/key_poll.h"

#include "platform/windows/system_calls.h"

namespace velm {

namespace {

constexpr int kEscape = 27;

bool IsModifier(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace

int KeyOfEvent(WORD virtual_key, wchar_t character) {
  if (virtual_key == VK_ESCAPE) return kEscape;
  if (character != 0) return character;
  if (IsModifier(virtual_key) || virtual_key == 0) return 0;
  // Negated so that it cannot collide with a character: VK_LEFT, 37, gives -37, while '%' gives
  // 37.
  return -static_cast<int>(virtual_key);
}

void WatchConsoleInput(HANDLE input) {
  DWORD mode = 0;
  // GetConsoleMode fails on a handle that is no console, so redirected input is not waited on.
  if (system_calls.GetConsoleMode(input, &mode)) system_calls.WaitForSingleObject(input, 0);
}

int PollConsoleKey(HANDLE input) {
  DWORD waiting = 0;
  // ReadConsoleInputW blocks on an empty queue, so the count is asked again before each single
  // record.
  while (system_calls.GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!system_calls.ReadConsoleInputW(input, &record, 1, &read) || read == 0) return 0;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const int key =
        KeyOfEvent(record.Event.KeyEvent.wVirtualKeyCode, record.Event.KeyEvent.uChar.UnicodeChar);
    if (key != 0) return key;
  }
  return 0;
}

}  // namespace velm
