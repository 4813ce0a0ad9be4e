#pragma once

#include <string>

#include "driver/make_state.h"

namespace velm {

// The depfile a compiler writes beside the object with -MD or -MMD: the
// extension of the name's last component replaced by ".d", or ".d"
// appended when that component has none.
std::string DepfileName(const std::string& object_file);

// For a module whose object exists and is not older than its source: sets
// CompileReason when the module's depfile names a prerequisite that is
// newer than the object or does not exist, or when the depfile is ours but
// cannot be read to its end. Another file of that name, and one that is not
// a regular file, change nothing.
void CheckDepfile(MakeState& state);

}  // namespace velm
