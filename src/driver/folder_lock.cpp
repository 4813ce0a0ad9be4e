#include "driver/folder_lock.h"

#include "console/print.h"

namespace velm {

namespace {

// How long one wait for the lock lasts before the keyboard is looked at.
constexpr int kKeyPollMilliseconds = 100;

}  // namespace

MaybeStop TakeFolderLock(Console& console, Files& files) {
  if (files.LockFolder(0) != Files::FolderLock::kHeldByAnother) return std::nullopt;
  PrintLine(console, "Waiting for another velm run in this folder");
  for (;;) {
    if (EscapePressed(console)) return Stop::Fatal("ESC pressed");
    if (files.LockFolder(kKeyPollMilliseconds) != Files::FolderLock::kHeldByAnother) {
      return std::nullopt;
    }
  }
}

}  // namespace velm
