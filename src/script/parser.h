#pragma once

#include "core/options.h"
#include "core/stamp_lookup.h"
#include "core/stop.h"
#include "platform/files.h"
#include "script/script.h"

namespace velm {

// Reads the make script out of the script's source file: the line holding
// "BEGIN MAKE", the compiler line, the linker line, the source section and
// the optional object and library sections, up to "END MAKE". Every file
// the script names is looked up when its entry is read, and a missing one
// is reported on the spot; the executable (and, when it is missing, the
// main module's object) right after the source section.
OrStop<Script> ReadScript(const Options& options, Files& files, StampLookup& lookup);

// A source entry split as the compile command takes it apart: the file
// name (the first word of the completed name and the rest of the entry,
// joined by a blank) and the options (what follows, without blanks at
// either end).
SourceModule SplitSourceEntry(const std::string& completed_name, const std::string& rest);

}  // namespace velm
