#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/files.h"

namespace velm {

// One read of an open file: up to count bytes into buffer; how many came,
// 0 at the end of the file, -1 when the read failed (a read the system
// interrupted is tried again before that).
using ReadCall = std::function<std::int64_t(char* buffer, std::size_t count)>;

// Hands on the first `size` bytes of the file in pieces, or fewer where it
// ends sooner (a file that shrinks); a file that grows meanwhile is read no
// further. The pieces are at most 64 KiB, so memory stays bounded however
// large the file. False when a read failed.
bool ReadPieces(std::uint64_t size, const ReadCall& read, const FilePieces& take);

// Up to count bytes into buffer: fewer only at the end of the file or when
// a read fails after some bytes came. 0 at the end, -1 when the first read
// failed.
int ReadUpTo(char* buffer, int count, const ReadCall& read);

// A file velm keeps for itself, of `size` bytes when it was opened, read
// into one buffer of that size: first as many bytes as first_bytes holds,
// and the rest only when they are first_bytes. None when they are not, or
// a read fails; a file that shrank meanwhile gives what it still had.
std::optional<OwnFileBytes> ReadOwnBytes(std::uint64_t size, std::string_view first_bytes,
                                         const ReadCall& read);

}  // namespace velm
