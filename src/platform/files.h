#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace velm {

// High word: the packed date, (year - 1980) << 9 | month << 5 | day; low
// word: the packed time, hours << 11 | minutes << 5 | seconds / 2; both of
// local time. 0 means "no stamp".
using FileStamp = std::int32_t;
// A file's modification time to the finest unit its system keeps,
// comparable with every other one the same platform delivers: it only
// decides between equal stamps.
using ModificationTime = std::int64_t;

// What the lookup of a name found.
struct FileLookup {
  enum class Result {
    kFound,
    kMissing,  // no entry of that name (also a dangling link, an invalid name)
    kFailed,   // the system could not tell (out of descriptors, an I/O error)
  };
  Result result = Result::kMissing;
  FileStamp stamp = 0;
  ModificationTime fine_time = 0;
  std::uint64_t size = 0;  // in bytes; a directory's as its system gives it
  std::string failure;     // kFailed: why, as the system says it
};

// The bytes of a file velm keeps for itself, read whole into one buffer of
// the size the file had when it was opened.
struct OwnFileBytes {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;

  std::string_view View() const { return std::string_view(bytes.get(), size); }
};

// How reading a file by name went.
struct FileRead {
  enum class Status {
    kRead,          // every byte the file had when it was opened was handed on
    kMissing,       // no entry of that name
    kNotRegular,    // a directory, FIFO, device or socket: never opened
    kUnreadable,    // a regular file that could not be opened or read
    kLookupFailed,  // the system could not tell whether there is such a file
  };
  Status status = Status::kMissing;
  int error = 0;  // the system's error number
  // Why the file was not read, as the system says it: always for
  // kLookupFailed, and from the real platforms for every status but kRead.
  std::string failure;
};

// How writing a file went: done, or why not, as a message shows it after
// the file's name and ": ". What stands at the name is told first ("it is a
// symbolic link", "it is not a regular file"; for the output file also "it
// is the script file", "it belongs to another user", "another velm run is
// using it"), else the system's own text ("No space left on device").
struct FileWrite {
  std::optional<std::string> failure;  // none: done

  bool ok() const { return !failure.has_value(); }
  static FileWrite Failed(std::string why) { return {std::move(why)}; }
};

// A file open for reading from its first byte on; closed when it goes.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Up to count bytes from the read position, which moves past them; 0 at
  // the end of the file, -1 on a read error.
  virtual int Read(char* buffer, int count) = 0;
};

// Takes the next piece of a file; false when it wants no more.
using FilePieces = std::function<bool(std::string_view piece)>;

// The files of a run. Names are resolved as the platform's file system
// wants it, with a fallback that ignores the letter case of A to Z; every
// kind of entry counts, directories included.
class Files {
 public:
  virtual ~Files() = default;

  virtual FileLookup FindEntry(const std::string& name) = 0;
  // Names about to be looked up, in this order, some perhaps passed over
  // and others looked up in between: a system may look them up now, side
  // by side, and answer the lookups from what it found for as long as
  // velm and the commands it runs change nothing. The answers are the
  // ones the lookups would give.
  virtual void LookAhead(std::span<const std::string_view> names) { static_cast<void>(names); }
  // The path of the entry a name stands for, found as FindEntry finds it,
  // in the letter case found on disk; none when there is no such entry.
  virtual std::optional<std::string> RealPath(const std::string& name) = 0;

  // A file read by name in pieces, to the size it had when it was opened,
  // so that neither a huge file nor one that keeps growing is held whole.
  // One that is not a regular file is never opened.
  virtual FileRead ReadFile(const std::string& name, const FilePieces& take) = 0;

  // A file velm writes for itself (its command log), under its exact name:
  // no letter-case fallback, a regular file only, a symbolic link
  // followed. Read only when it begins with first_bytes: a file that does
  // not is left after them, however large. Touches nothing the lookups
  // keep, so it may run on a thread of its own while the run goes on.
  virtual std::optional<OwnFileBytes> ReadOwnFile(const std::string& name,
                                                  std::string_view first_bytes) = 0;

  // The script, opened read-only at position 0, and only when it is a
  // regular file; none when it cannot be opened so.
  virtual std::unique_ptr<InputFile> OpenInputFile(const std::string& name) = 0;

  // The one output file, created or emptied; never through a symbolic link,
  // never anything but a regular file, never a file another run holds, never
  // one that belongs to another user, and never the file opened last as the
  // input file.
  virtual FileWrite CreateOutputFile(const std::string& name) = 0;
  virtual FileWrite WriteOutput(std::string_view bytes) = 0;
  // Fails when the close, or a write held back until it, failed.
  virtual FileWrite CloseOutputFile() = 0;
  // Removes the output file this run created under that name, and only
  // that: an entry velm did not create, or that has since been replaced,
  // is left alone.
  virtual void RemoveOutputFile(const std::string& name) = 0;
  // The output file created, written, closed and removed again at once, as
  // those four calls do it: for a file that no command reads, written to
  // learn that it can be. Nothing in between waits on anything, so a system
  // may hold back meanwhile the signals that would otherwise have to remove
  // the file; one that comes then takes effect once the file is gone.
  virtual FileWrite WriteOutputAndRemove(const std::string& name, std::string_view bytes);

  // What becomes of a symbolic link at the name of a file velm replaces.
  enum class LinkAtName {
    kRefused,  // the write fails: velm's own files are never written elsewhere
    // The file it leads to is replaced; one it names but lacks is made. As
    // the system follows links, one of another user in a folder anyone may
    // write to (sticky) is not followed: "it belongs to another user".
    kFollowed,
  };
  // Puts the bytes in place of the file of that name at once, through a
  // temporary file beside it renamed over it, so that a reader finds the
  // old bytes or the new, never a part; the new file keeps the permission
  // bits of the old. Fails, with the old file as it was and no temporary
  // file left, when it cannot be written, or when the name is that of
  // anything but a regular file (a directory, a refused link). No temporary
  // outlives a run that something ended while it wrote one.
  virtual FileWrite WriteFileAtomically(const std::string& name, std::string_view bytes,
                                        LinkAtName link) = 0;

  // The current directory, as an absolute path.
  virtual std::string CurrentDirectory() = 0;

  // The lock that keeps two runs in one folder from building at once:
  // taken for the current folder, held until the run ends. Waits up to
  // wait_ms milliseconds while another run holds it.
  enum class FolderLock {
    kHeld,
    kHeldByAnother,
    kUnavailable,  // the system cannot lock the folder: the run goes on
  };
  struct FolderLockAnswer {
    FolderLock lock = FolderLock::kHeld;
    std::string failure;  // kUnavailable: why, as the system says it
  };
  virtual FolderLockAnswer LockFolder(int wait_ms) = 0;
};

}  // namespace velm
