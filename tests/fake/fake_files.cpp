/*
 * Keeps a map from names to file entries in memory and answers the file operations of the Files
 * interface from it, taking failures from maps and sets the test fills in. Lookups, reads, writes
 * and deletions act on that one map, so what one call stores the next one finds. Output goes
 * through create, write and close in turn; the open name ends with the close, while the created
 * name outlives it so that the file can still be removed. Several calls also log what they were
 * asked, and where in a function that happens decides whether failed attempts appear in the log.
 */
#include "fake/fake_files.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velm {

// Seconds are stored halved, so 58 and 59 both pack to 29 and give equal stamps. January 1, 1980
// at midnight packs to 0x00210000: year 0, month 1 at bit 21, day 1 at bit 16.
FileStamp FakeFiles::MakeStamp(int year, int month, int day, int hour, int minute, int second) {
  // The value turns unsigned before the shift, so year 2044, which is 64 shifted by 25, can set
  // bit 31 without signed overflow.
  const auto field = [](int value, unsigned mask, int shift) {
    return (static_cast<std::uint32_t>(value) & mask) << shift;
  };
  const std::uint32_t packed = field(year - 1980, 0x7F, 25) | field(month, 0x0F, 21) |
                               field(day, 0x1F, 16) | field(hour, 0x1F, 11) |
                               field(minute, 0x3F, 5) | field(second / 2, 0x1F, 0);
  return static_cast<FileStamp>(packed);
}

void FakeFiles::AddFile(const std::string& name, std::string contents, FileStamp stamp) {
  FakeFile file;
  file.contents = std::move(contents);
  file.stamp = stamp;
  files[name] = std::move(file);
}

void FakeFiles::AddDirectory(const std::string& name, FileStamp stamp) {
  FakeFile directory;
  directory.stamp = stamp;
  directory.is_directory = true;
  files[name] = std::move(directory);
}

FileLookup FakeFiles::FindEntry(const std::string& name) {
  lookups.push_back(name);
  FileLookup lookup;
  // A scripted failure wins over an entry held under the same name.
  if (const auto failing = failing_lookups.find(name); failing != failing_lookups.end()) {
    lookup.result = FileLookup::Result::kFailed;
    lookup.failure = failing->second;
    return lookup;
  }
  const auto it = files.find(name);
  // A missing name is answered by the lookup's default state.
  if (it == files.end()) return lookup;
  lookup.result = FileLookup::Result::kFound;
  lookup.stamp = it->second.stamp;
  lookup.fine_time = it->second.fine_time;
  lookup.size = it->second.size.value_or(it->second.contents.size());
  return lookup;
}

std::optional<OwnFileBytes> FakeFiles::ReadOwnFile(const std::string& name,
                                                   std::string_view first_bytes) {
  lookups.push_back(name);
  const auto it = files.find(name);
  if (it == files.end() || it->second.is_directory || it->second.not_regular ||
      it->second.unreadable || it->second.read_error_at) {
    return std::nullopt;
  }
  const std::string_view contents = it->second.contents;
  const std::size_t first = std::min(contents.size(), first_bytes.size());
  own_bytes_read += first;
  // The leading bytes are counted before they are compared, so a mismatch costs only them: with 10
  // bytes held and 4 expected, a mismatch adds 4 and a match 4 + 6. A file shorter than
  // first_bytes can never match.
  if (contents.substr(0, first) != first_bytes) return std::nullopt;
  own_bytes_read += contents.size() - first;
  OwnFileBytes bytes{std::make_unique_for_overwrite<char[]>(contents.size()), contents.size()};
  contents.copy(bytes.bytes.get(), contents.size());
  return bytes;
}

std::optional<std::string> FakeFiles::RealPath(const std::string& name) {
  lookups.push_back(name);
  if (!files.contains(name)) return std::nullopt;
  return name;
}

FileRead FakeFiles::ReadFile(const std::string& name, const FilePieces& take) {
  lookups.push_back(name);
  FileRead read;
  if (const auto failing = failing_lookups.find(name); failing != failing_lookups.end()) {
    read.status = FileRead::Status::kLookupFailed;
    read.failure = failing->second;
    return read;
  }
  const auto it = files.find(name);
  if (it == files.end()) return read;
  const FakeFile& file = it->second;
  if (file.is_directory || file.not_regular) {
    read.status = FileRead::Status::kNotRegular;
    return read;
  }
  reads.push_back(name);
  // A read error at whatever offset fails the whole read before a piece is handed on, unlike
  // FakeInput, which first gives the bytes ahead of it.
  if (file.unreadable || file.read_error_at) {
    read.status = FileRead::Status::kUnreadable;
    return read;
  }
  read.status = FileRead::Status::kRead;
  const std::string_view bytes = file.contents;
  const std::size_t size = piece_size != 0 ? piece_size : std::max<std::size_t>(bytes.size(), 1);
  // Ten bytes with a piece_size of 4 arrive as 4, 4 and 2. An empty file hands on no piece, and a
  // take that returns false ends the loop; both still count as read. The pieces are views into the
  // stored contents, so take must not change this file.
  for (std::size_t at = 0; at < bytes.size(); at += size) {
    if (!take(bytes.substr(at, size))) break;
  }
  return read;
}

namespace {

// Holds a reference to the FakeFiles that opened it and must not outlive it.
class FakeInput final : public InputFile {
 public:
  FakeInput(FakeFiles& files, std::string name) : files_(files), name_(std::move(name)) {}

  int Read(char* buffer, int count) override {
    files_.input_read_sizes.push_back(count);
    const auto it = files_.files.find(name_);
    if (it == files_.files.end()) return -1;
    const FakeFile& file = it->second;
    std::int64_t limit = static_cast<std::int64_t>(file.contents.size());
    // With 10 bytes and an error at 5, reads of 4 give 4, then 1, then -1. The check comes before
    // the end-of-file test, since at offset 5 that test would return 0.
    if (file.read_error_at) {
      if (position_ >= *file.read_error_at) return -1;
      limit = std::min<std::int64_t>(limit, *file.read_error_at);
    }
    if (files_.most_input_read > 0) count = std::min(count, files_.most_input_read);
    if (count <= 0 || position_ >= limit) return 0;
    const auto length = static_cast<int>(std::min<std::int64_t>(count, limit - position_));
    file.contents.copy(buffer, static_cast<std::size_t>(length),
                       static_cast<std::size_t>(position_));
    position_ += length;
    return length;
  }

 private:
  FakeFiles& files_;
  std::string name_;
  std::int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<InputFile> FakeFiles::OpenInputFile(const std::string& name) {
  const auto it = files.find(name);
  if (it == files.end() || it->second.is_directory || it->second.not_regular ||
      it->second.unreadable) {
    return nullptr;
  }
  return std::make_unique<FakeInput>(*this, name);
}

FileWrite FakeFiles::CreateOutputFile(const std::string& name) {
  // Done before the checks, so a refused create leaves no output open.
  output_name_.reset();
  if (const auto refused = refuse_create.find(name); refused != refuse_create.end()) {
    return FileWrite::Failed(refused->second);
  }
  const auto it = files.find(name);
  if (it != files.end() && (it->second.is_directory || it->second.not_regular)) {
    return FileWrite::Failed("it is not a regular file");
  }
  FakeFile file;
  file.stamp = new_file_stamp;
  files[name] = std::move(file);
  output_name_ = name;
  created_output_ = name;
  return {};
}

FileWrite FakeFiles::WriteOutput(std::string_view bytes) {
  if (!output_name_) return FileWrite::Failed("Bad file descriptor");
  const auto it = files.find(*output_name_);
  if (it == files.end()) return FileWrite::Failed("Bad file descriptor");
  std::string& contents = it->second.contents;
  const auto capacity = write_capacity.find(*output_name_);
  if (capacity != write_capacity.end()) {
    // With a capacity of 10 and 8 bytes held, a write of 5 keeps 2 and fails. Contents already
    // past the capacity leave no room, where a plain unsigned subtraction would wrap to a huge
    // one.
    const std::size_t room =
        capacity->second > contents.size() ? capacity->second - contents.size() : 0;
    if (bytes.size() > room) {
      contents += bytes.substr(0, room);
      return FileWrite::Failed("No space left on device");
    }
  }
  contents += bytes;
  return {};
}

FileWrite FakeFiles::CloseOutputFile() {
  // Decided before the reset, which drops the name it needs. A failing close still ends the
  // output, and closing with none open succeeds.
  const bool closed = !output_name_ || failing_close.count(*output_name_) == 0;
  output_name_.reset();
  if (!closed) return FileWrite::Failed("Input/output error");
  return {};
}

void FakeFiles::RemoveOutputFile(const std::string& name) {
  if (created_output_ != name) return;
  if (output_name_ == name) output_name_.reset();
  created_output_.reset();
  deletions.push_back(name);
  files.erase(name);
}

FileWrite FakeFiles::WriteFileAtomically(const std::string& name, std::string_view bytes,
                                         LinkAtName link) {
  // Logged before the checks, so refused attempts are included, while replacements gets only the
  // successful ones.
  replacement_links.push_back(link);
  if (const auto failing = failing_replace.find(name); failing != failing_replace.end()) {
    return FileWrite::Failed(failing->second);
  }
  const auto it = files.find(name);
  if (it != files.end() && (it->second.is_directory || it->second.not_regular)) {
    return FileWrite::Failed("it is not a regular file");
  }
  FakeFile file;
  file.contents = std::string(bytes);
  file.stamp = new_file_stamp;
  files[name] = std::move(file);
  replacements.push_back(name);
  return {};
}

Files::FolderLockAnswer FakeFiles::LockFolder(int wait_ms) {
  lock_waits.push_back(wait_ms);
  if (lock_answers.empty()) return {};
  const FolderLock answer = lock_answers.front();
  lock_answers.pop_front();
  return {answer, answer == FolderLock::kUnavailable ? lock_failure : std::string()};
}

}  // namespace velm
