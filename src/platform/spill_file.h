#pragma once

#include <memory>

#include "platform/captured_output.h"

namespace velm {

// A temporary file no name leads to, gone when the last handle on it goes:
// POSIX: O_TMPFILE in the current directory, else in /tmp, else a file
// made there under a name of its own and unlinked at once; Windows: a file
// in the temporary folder with FILE_FLAG_DELETE_ON_CLOSE. None when the
// system gives none.
std::unique_ptr<OutputSpill> CreateSpillFile();

}  // namespace velm
