#pragma once

// VELM.RSP as the linker reads it, as one table run by the unit suite on the
// fake platform and by the end-to-end suite on real files.
//
// The project: the compiler line "CompilerName /A", the entries of the
// case, every source older than its object, and no executable, so that
// nothing is compiled and the link is due. Every object and library file a
// case names is there (kLinkInputFiles).

#include <string>
#include <vector>

namespace velm::test_cases {

struct ResponseFileCase {
  const char* name;
  std::string linker_line;
  std::vector<std::string> sources;
  std::vector<std::string> objects;
  std::vector<std::string> libraries;
  bool map_file;                   // the /M option
  std::vector<std::string> lines;  // each ends in CR LF in the file
};

// The object and library files the cases name, beside the modules' own.
inline const std::vector<std::string> kLinkInputFiles = {"EXTRA.OBJ", "SPARE.OBJ", "TOOLS.LIB",
                                                         "MATH.LIB", "MORE.LIB"};

inline const std::string kLinker = "LinkerName /B";

inline const std::vector<ResponseFileCase> kResponseFileCases = {
    {"ObjectAndLibraryWithMap",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {"EXTRA.OBJ"},
     {"TOOLS.LIB"},
     true,
     {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "MAIN.MAP", "TOOLS.LIB"}},
    // With libraries there is no ";" anywhere, and no map line text.
    {"ObjectAndLibraryWithoutMap",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {"EXTRA.OBJ"},
     {"TOOLS.LIB"},
     false,
     {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "", "TOOLS.LIB"}},
    {"ModulesOnlyWithMap",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {},
     {},
     true,
     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", "MAIN.MAP;"}},
    {"ModulesOnlyWithoutMap",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {},
     {},
     false,
     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", ";"}},
    {"MapWithoutLibraries",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {"EXTRA.OBJ"},
     {},
     true,
     {"MAIN.OBJ+", "UTIL.OBJ+", "EXTRA.OBJ", "MAIN.EXE /B", "MAIN.MAP;"}},
    // Library names get the library section's extension.
    {"LibrariesWithoutMap",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {},
     {"TOOLS", "MATH"},
     false,
     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", "", "TOOLS.LIB+", "MATH.LIB"}},
    {"LibraryNamesWithAndWithoutExtension",
     kLinker,
     {"MAIN.BAS /Q", "UTIL"},
     {},
     {"TOOLS.LIB", "MORE"},
     false,
     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE /B", "", "TOOLS.LIB+", "MORE.LIB"}},
    {"OneModuleHasNoPlus", kLinker, {"MAIN.BAS"}, {}, {}, false, {"MAIN.OBJ", "MAIN.EXE /B", ";"}},
    {"OneModuleWithOptionsHasNoPlus",
     kLinker,
     {"MAIN.BAS /Q"},
     {},
     {},
     false,
     {"MAIN.OBJ", "MAIN.EXE /B", ";"}},
    // Object names get the object section's extension.
    {"SeveralObjects",
     kLinker,
     {"MAIN.BAS"},
     {"EXTRA", "SPARE.OBJ"},
     {},
     false,
     {"MAIN.OBJ+", "EXTRA.OBJ+", "SPARE.OBJ", "MAIN.EXE /B", ";"}},
    {"EmptyLinkOptionsKeepTheBlank",
     "LinkerName",
     {"MAIN.BAS"},
     {},
     {},
     false,
     {"MAIN.OBJ", "MAIN.EXE ", ";"}},
    {"EmptyLinkOptionsAfterTwoModules",
     "LinkerName",
     {"MAIN.BAS /Q", "UTIL"},
     {},
     {},
     false,
     {"MAIN.OBJ+", "UTIL.OBJ", "MAIN.EXE ", ";"}},
    // All but the one blank after the linker's name stays in the options.
    {"LinkOptionsKeptAsWritten",
     "LinkerName   /B /C",
     {"MAIN.BAS"},
     {},
     {},
     false,
     {"MAIN.OBJ", "MAIN.EXE   /B /C", ";"}},
    {"LinkOptionsKeptWithTheirBlanks",
     "LinkerName   /B  /NOE",
     {"MAIN.BAS /Q"},
     {},
     {},
     false,
     {"MAIN.OBJ", "MAIN.EXE   /B  /NOE", ";"}},
    {"NoSourceEntries", kLinker, {}, {"EXTRA.OBJ"}, {}, false, {"EXTRA.OBJ", ".EXE /B", ";"}},
    {"NoEntriesAtAll", kLinker, {}, {}, {}, false, {".EXE /B", ";"}},
    {"NoEntriesAtAllWithMap", kLinker, {}, {}, {}, true, {".EXE /B", ".MAP;"}},
};

}  // namespace velm::test_cases
