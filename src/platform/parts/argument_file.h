#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/programs.h"

namespace velm {

// The file that hands a compiler driver arguments too many for one command
// line: a new file in the temporary folder (POSIX: $TMPDIR, else /tmp;
// Windows: the user's temporary folder), created exclusively under a name
// of its own, so that nothing planted under a name, a symbolic link
// included, is opened or followed, and readable by this user alone (POSIX:
// mode 0600; Windows: the user's own folder). While it exists a signal that
// ends the process (SIGINT, SIGTERM, SIGHUP and the others that end a
// process on request or at a limit) or a console event (Ctrl-C when no
// program has it, closing the console, logging off) deletes it first; the
// object deletes it when it goes. On POSIX it shares the signal cleanup of
// velm's response file: a process has the one or the other, never both.
class SystemArgumentFile final : public ArgumentFile {
 public:
  // None when the file cannot be made or written; failure then holds the
  // folder and the reason.
  static std::unique_ptr<SystemArgumentFile> Create(std::string_view bytes, std::string& failure);
  ~SystemArgumentFile() override;
  SystemArgumentFile(const SystemArgumentFile&) = delete;
  SystemArgumentFile& operator=(const SystemArgumentFile&) = delete;

  const std::string& Path() const override { return path_; }

 private:
  explicit SystemArgumentFile(std::string path) : path_(std::move(path)) {}

  std::string path_;
};

}  // namespace velm
