#pragma once

// What the platform's contract tests ask of the system they run on, each
// system answering in its own way (platform/posix_support.cpp,
// platform/windows_support.cpp): a fresh folder, files with exact bytes and
// times, the environment, the commands its interpreter understands, and the
// few entries one makes differently from the other.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/scoped_system_calls.h"
#include "platform/files.h"

namespace velm::platform_test {

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes. Path joins a name to it with the
// system's separator and leaves the name as it is.
class Folder {
 public:
  Folder();
  ~Folder();
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(std::string_view relative) const;

 private:
  std::string path_;
};

// A fresh folder that is the current one while the object lives, as velm
// runs in the project's.
class CurrentFolder {
 public:
  CurrentFolder();
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  const Folder& folder() const { return folder_; }

 private:
  Folder folder_;
  std::string previous_;
};

// Creates or empties the file and writes the bytes.
void WriteFile(const std::string& path, std::string_view bytes);
// None when there is no file of that name.
std::optional<std::string> ReadFile(const std::string& path);
void MakeFolder(const std::string& path);
bool EntryExists(const std::string& path);
// The names in the folder, in byte order.
std::vector<std::string> NamesIn(const std::string& folder);
// What makes an entry the one it is (its kind and its place on the disk),
// to tell whether a test's entry was left alone.
std::string EntryIdentity(const std::string& path);
// Gives the entry another name in the same folder.
void MoveEntry(const std::string& from, const std::string& to);
// A second name for the file.
void MakeSecondName(const std::string& file, const std::string& name);
// A symbolic link to the target, as it is written.
void MakeSymbolicLink(const std::string& target, const std::string& name);
// The entry marked hidden, where the system marks entries so; a name
// beginning with a dot is all that hides one elsewhere.
void MarkHidden(const std::string& path);

// A moment as seconds from 1970-01-01 00:00 UTC and nanoseconds after it.
struct Moment {
  std::int64_t seconds;
  int nanoseconds = 0;
};
// As fine as the system keeps it.
void SetModificationTime(const std::string& path, Moment moment);
// The finer time a lookup gives for a file last written at the moment.
ModificationTime FineTimeOf(Moment moment);
// Local time is UTC while the object lives.
class UtcLocalTime {
 public:
  UtcLocalTime();
  ~UtcLocalTime();
  UtcLocalTime(const UtcLocalTime&) = delete;
  UtcLocalTime& operator=(const UtcLocalTime&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Sets an environment variable (nullptr removes it) and puts the old value
// back at the end.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// The interpreter velm runs commands with when COMSPEC names none.
std::string SystemInterpreter();
// That interpreter by its bare name, as a search of PATH would find it.
std::string InterpreterByBareName();
// An interpreter that is not there.
std::string MissingInterpreter();
// A command that writes the text to the file (named relative to the
// current folder) and exits with the status.
std::string WriteThenExit(const std::string& file, const std::string& text, int status);
// A command that ends once the file is there.
std::string WaitForFile(const std::string& path);
// A command that prints the file's bytes as they are.
std::string PrintFile(const std::string& path);
// The system's text for an error number, as velm gives it as a reason.
std::string ErrorText(int error);
// The error of a file that has more names than one.
extern const int kTooManyLinks;
// Whether what a Ctrl-C does is again what it did before velm ran a
// command (while one runs, velm passes it on).
bool InterruptActionRestored();
// Whether velm still has the response file's clean-up standing in for the
// signals that would end it: once the file is gone, nothing of it may stay.
bool OutputCleanupArmed();

// No temporary file to be had, in any folder velm would keep one in.
void RefuseTemporaryFiles(SystemCalls& calls);

// The handles (descriptors) the process has open.
int OpenHandles();

// A file of another user, as the system tells velm; none where this run
// cannot have one (a POSIX run that is not root cannot give a file away).
class OwnedByAnotherUser {
 public:
  virtual ~OwnedByAnotherUser() = default;
};
std::unique_ptr<OwnedByAnotherUser> GiveToAnotherUser(const std::string& path);

// What a run cut short by something unexpected left behind: a run, in a
// process of its own in the current folder, that has VELM.RSP written and a
// command started (which leaves a process of its own behind) when a part
// throws, as when memory runs out, and that ends as a fatal stop ends it.
struct UnexpectedEnding {
  int status = -1;   // the run's exit status; -1 when it did not exit
  std::string said;  // what it wrote to its standard output
  bool command_outlived_it = false;
};
UnexpectedEnding EndUnexpectedlyWhileACommandRuns();

// The file held as another velm run holds its response file while its
// linker runs, while the object lives.
class HeldByAnotherRun {
 public:
  virtual ~HeldByAnotherRun() = default;
};
std::unique_ptr<HeldByAnotherRun> HoldAsAnotherRun(const std::string& path);

}  // namespace velm::platform_test
