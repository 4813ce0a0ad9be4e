#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace velm {

// A directory entry held in memory.
struct FakeFile {
  std::string contents;
  FileStamp stamp = 0;
  bool is_directory = false;
  // A FIFO, a device or a socket: never opened.
  bool not_regular = false;
  // Opening for reading fails, as without permission.
  bool unreadable = false;
  // Reading fails from this offset on; a read that starts before it stops
  // there.
  std::optional<int> read_error_at;
  // The full modification time, which decides between equal stamps.
  ModificationTime fine_time = 0;
  // The size a lookup gives: that of the contents unless set.
  std::optional<std::uint64_t> size;
};

// The files of the unit tests, held in memory for the test to set and
// inspect. Names are matched exactly: the letter-case fallback is the
// platforms' own.
class FakeFiles final : public Files {
 public:
  // The MS-DOS packing of a local time. Each field keeps only the bits it
  // has room for; a year from 2044 on sets the top bit, so its stamp is
  // negative.
  static FileStamp MakeStamp(int year, int month, int day, int hour, int minute, int second);
  void AddFile(const std::string& name, std::string contents, FileStamp stamp);
  void AddDirectory(const std::string& name, FileStamp stamp);

  FileLookup FindEntry(const std::string& name) override;
  // The name itself when a file of that name is held.
  std::optional<std::string> RealPath(const std::string& name) override;
  // Recorded among the lookups; only an exact name of a regular file.
  std::optional<OwnFileBytes> ReadOwnFile(const std::string& name,
                                          std::string_view first_bytes) override;
  FileRead ReadFile(const std::string& name, const FilePieces& take) override;
  // Reads the file as it stands at each read, so a test may change it
  // meanwhile; -1 once it is gone.
  std::unique_ptr<InputFile> OpenInputFile(const std::string& name) override;
  FileWrite CreateOutputFile(const std::string& name) override;
  FileWrite WriteOutput(std::string_view bytes) override;
  FileWrite CloseOutputFile() override;
  void RemoveOutputFile(const std::string& name) override;
  FileWrite WriteFileAtomically(const std::string& name, std::string_view bytes,
                                LinkAtName link) override;
  std::string CurrentDirectory() override { return current_directory; }
  FolderLockAnswer LockFolder(int wait_ms) override;

  // Whether the output file is open now.
  bool OutputOpen() const { return output_name_.has_value(); }

  std::map<std::string, FakeFile> files;
  // Every name looked up or read, in order.
  std::vector<std::string> lookups;
  // Every name whose file ReadFile opened (a regular file, readable or
  // not), in order.
  std::vector<std::string> reads;
  // Names whose lookup fails, with what the system says.
  std::map<std::string, std::string> failing_lookups;
  // How many pieces ReadFile hands on at most; the whole file in one
  // otherwise.
  std::size_t piece_size = 0;
  // The bytes each read of an input file asked for, in order.
  std::vector<int> input_read_sizes;
  // The most bytes one read of an input file gives, as a file that arrives
  // in short reads; all that are asked for when 0.
  int most_input_read = 0;
  // Every byte ReadOwnFile has taken from the files it read.
  std::size_t own_bytes_read = 0;
  // Names CreateOutputFile refuses, as a symbolic link or a device, with
  // the reason it gives.
  std::map<std::string, std::string> refuse_create;
  // Writes to these names fail once the file would grow past the given
  // size; the bytes that fit are kept, as on a full disk.
  std::map<std::string, std::size_t> write_capacity;
  // Closing these names fails.
  std::set<std::string> failing_close;
  // The stamp a created or emptied file gets.
  FileStamp new_file_stamp = MakeStamp(1980, 1, 1, 0, 0, 0);
  // Every file RemoveOutputFile removed. Like the real platforms it removes
  // nothing but the output file this run created, and that only once.
  std::vector<std::string> deletions;
  // Names WriteFileAtomically fails for, as in a folder that cannot be
  // written, with the reason it gives; the old file stays.
  std::map<std::string, std::string> failing_replace;
  // Every name WriteFileAtomically replaced, in order, and how it was to
  // treat a link there.
  std::vector<std::string> replacements;
  std::vector<LinkAtName> replacement_links;
  std::string current_directory = "/home/user/project";
  // How LockFolder answers, in turn; held once empty. Each wait asked for
  // is kept.
  std::deque<FolderLock> lock_answers;
  std::vector<int> lock_waits;
  // Why the folder cannot be locked, for kUnavailable.
  std::string lock_failure = "No locks available";

 private:
  std::optional<std::string> output_name_;
  std::optional<std::string> created_output_;
};

}  // namespace velm
