#include "driver/folder_lock.h"

#include "console/print.h"

namespace velm {

namespace {

// How long one wait for the lock lasts before the keyboard is looked at.
constexpr int kKeyPollMilliseconds = 100;

using Lock = Files::FolderLock;

// A folder that cannot be locked keeps no run from going on; the user
// hears once that runs there are not kept apart.
void TellUnavailable(Console& console, const Files::FolderLockAnswer& answer) {
  if (answer.lock == Lock::kUnavailable) {
    PrintLine(console, "Error:  Cannot lock this folder: " + answer.failure);
  }
}

}  // namespace

MaybeStop TakeFolderLock(Console& console, Files& files) {
  Files::FolderLockAnswer answer = files.LockFolder(0);
  if (answer.lock != Lock::kHeldByAnother) {
    TellUnavailable(console, answer);
    return std::nullopt;
  }
  PrintLine(console, "Waiting for another velm run in this folder");
  for (;;) {
    if (EscapePressed(console)) return Stop::Fatal("ESC pressed");
    answer = files.LockFolder(kKeyPollMilliseconds);
    if (answer.lock != Lock::kHeldByAnother) {
      TellUnavailable(console, answer);
      return std::nullopt;
    }
  }
}

}  // namespace velm
