#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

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
//
// products_ahead, when given, names what the run will look up next for the
// modules once the source section has ended and their objects are named:
// those names are looked up ahead with the section's last sources, while
// the rest of the script is read. It gets the script so far and how many
// names it may give.
using ProductsAhead =
    std::function<std::vector<std::string_view>(const Script& script, std::size_t room)>;
OrStop<Script> ReadScript(const Options& options, Files& files, StampLookup& lookup,
                          const ProductsAhead& products_ahead = {});

// A source entry split as the compile command takes it apart: the file
// name (the first word of the completed name and the rest of the entry,
// joined by a blank) and the options (what follows, without blanks at
// either end).
SourceModule SplitSourceEntry(const std::string& completed_name, const std::string& rest);

}  // namespace velm
