#include "platform/parts/piece_reading.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace velm {

namespace {

// Large enough that a depfile of a few kilobytes takes one read, small
// enough that memory stays bounded however large the file is.
constexpr std::uint64_t kPieceSize = 64 * 1024;

}  // namespace

bool ReadPieces(std::uint64_t size, const ReadCall& read, const FilePieces& take) {
  const auto buffer_size = static_cast<std::size_t>(std::min(kPieceSize, size + 1));
  const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
  std::uint64_t left = size;
  while (left > 0) {
    const std::int64_t got =
        read(buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(buffer_size, left)));
    if (got < 0) return false;
    if (got == 0) break;
    left -= static_cast<std::uint64_t>(got);
    if (!take(std::string_view(buffer.get(), static_cast<std::size_t>(got)))) break;
  }
  return true;
}

int ReadUpTo(char* buffer, int count, const ReadCall& read) {
  int copied = 0;
  // A read may deliver fewer bytes than asked for before the end.
  while (copied < count) {
    const std::int64_t got = read(buffer + copied, static_cast<std::size_t>(count - copied));
    if (got < 0) return copied > 0 ? copied : -1;
    if (got == 0) break;
    copied += static_cast<int>(got);
  }
  return copied;
}

std::optional<OwnFileBytes> ReadOwnBytes(std::uint64_t size, std::string_view first_bytes,
                                         const ReadCall& read) {
  if (size < first_bytes.size() || size > SIZE_MAX) return std::nullopt;
  // Read up to `until` bytes in all into file; false when a read failed.
  const auto fill = [&read](OwnFileBytes& file, std::size_t until) {
    while (file.size < until) {
      const std::int64_t got = read(file.bytes.get() + file.size, until - file.size);
      if (got < 0) return false;
      if (got == 0) break;
      file.size += static_cast<std::size_t>(got);
    }
    return true;
  };
  // The first bytes on their own, so that another program's file of the
  // name costs no memory of its size.
  OwnFileBytes first{std::make_unique_for_overwrite<char[]>(first_bytes.size()), 0};
  if (!fill(first, first_bytes.size()) || first.View() != first_bytes) return std::nullopt;
  // A file larger than memory can hold cannot be read: as a file that
  // cannot be read, it is not there.
  OwnFileBytes file{
      std::unique_ptr<char[]>(new (std::nothrow) char[static_cast<std::size_t>(size)]), 0};
  if (!file.bytes) return std::nullopt;
  std::memcpy(file.bytes.get(), first.bytes.get(), first.size);
  file.size = first.size;
  if (!fill(file, static_cast<std::size_t>(size))) return std::nullopt;
  return file;
}

}  // namespace velm
