#pragma once

// Header dependencies: which modules their depfiles get compiled, and why,
// as one table run by the unit suite on the fake platform and by the
// end-to-end suite on real files, so that both hold the same cases.
//
// The project: modules MAIN and UTIL, up to date as each suite writes it:
// MAIN.BAS and UTIL.BAS at 09:50, MAIN.OBJ and UTIL.OBJ at 09:58, MAIN.EXE
// at 10:00, all on one day, and no depfile. A case changes some of these,
// adds depfiles and headers, and runs velm with /W and its options. It
// says which modules are compiled, in order, each with the reason its
// block shows; the link block then says "a module was compiled.". No case
// names a missing file of the script or rings the bell: a prerequisite
// that does not exist is a cause to compile, not an error.

#include <string>
#include <utility>
#include <vector>

// kMissing, and times written as the rebuild cases write them.
#include "common/rebuild_cases.h"

namespace velm::test_cases {

struct AddedFile {
  enum class Kind {
    kRegular,
    kDirectory,
    // A FIFO, a device or a socket: never opened. On a real disk, a FIFO.
    kNotRegular,
  };
  std::string name;
  // The bytes; for kNotRegular, what would ask for a compile were it read.
  std::string contents;
  std::string time;  // as the times of the rebuild cases
  Kind kind = Kind::kRegular;
};

struct CompiledModule {
  std::string module;  // MAIN or UTIL
  std::string reason;
};

struct DepfileCase {
  const char* name;
  // The options word besides /W, as typed after it; empty for none.
  std::string options;
  // File and its new time, as in the rebuild cases; kMissing removes it.
  std::vector<std::pair<std::string, std::string>> changes;
  std::vector<AddedFile> added;
  std::vector<CompiledModule> compiled;
};

// UTIL's depfile, written with its object.
inline AddedFile UtilDepfile(std::string contents) {
  return {"UTIL.d", std::move(contents), "09:58"};
}

inline const std::vector<DepfileCase> kDepfileCases = {
    {"NoDepfile", "", {}, {}, {}},
    {"HeadersOlderThanTheObject",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"), {"COMMON.H", "", "09:00"}},
     {}},
    {"EveryModuleWithAnUpToDateDepfile",
     "",
     {},
     {{"MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.H\n", "09:58"},
      UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H UTIL.H\n"),
      {"COMMON.H", "", "09:00"},
      {"UTIL.H", "", "09:00"}},
     {}},
    {"HeaderNewerThanTheObject",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"), {"COMMON.H", "", "10:30"}},
     {{"UTIL", "COMMON.H is newer than UTIL.OBJ."}}},
    // A header compiles exactly the modules whose depfiles name it.
    {"HeaderOfOneModuleNewer",
     "",
     {},
     {{"MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.H\n", "09:58"},
      UtilDepfile("UTIL.OBJ: UTIL.BAS UTIL.H\n"),
      {"COMMON.H", "", "10:30"},
      {"UTIL.H", "", "09:00"}},
     {{"MAIN", "COMMON.H is newer than MAIN.OBJ."}}},
    {"SharedHeaderNewer",
     "",
     {},
     {{"MAIN.d", "MAIN.OBJ: MAIN.BAS COMMON.H\n", "09:58"},
      UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"),
      {"COMMON.H", "", "10:30"}},
     {{"MAIN", "COMMON.H is newer than MAIN.OBJ."}, {"UTIL", "COMMON.H is newer than UTIL.OBJ."}}},
    // One stamp (one two-second unit): the full time decides.
    {"HeaderOfEqualStampSavedLater",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"), {"COMMON.H", "", "09:58:01"}},
     {{"UTIL", "COMMON.H is newer than UTIL.OBJ."}}},
    {"HeaderOfEqualStampSavedEarlier",
     "",
     {{"UTIL.OBJ", "09:58:01"}},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"), {"COMMON.H", "", "09:58:00"}},
     {}},
    // The source against its object comes first; the depfile is not read.
    {"SourceSavedWithinTwoSecondsAfterItsObject",
     "",
     {{"UTIL.BAS", "09:58:01"}},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS COMMON.H\n"), {"COMMON.H", "", "09:00"}},
     {{"UTIL", "UTIL.BAS is newer than UTIL.OBJ."}}},
    {"HeaderDeleted",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS GONE.H\n")},
     {{"UTIL", "GONE.H does not exist."}}},
    {"HeaderDeletedWithSlashE",
     "/E",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS GONE.H\n")},
     {{"UTIL", "GONE.H does not exist."}}},
    // The module's own source is judged by its entry: under /E a missing
    // one counts as old, named in its depfile or not.
    {"OwnSourceMissingWithSlashE",
     "/E",
     {{"UTIL.BAS", kMissing}},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS\n")},
     {}},
    {"MissingBeforeNewer",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: GONE.H NEW.H\n"), {"NEW.H", "", "10:30"}},
     {{"UTIL", "GONE.H does not exist."}}},
    {"NewerBeforeMissing",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: NEW.H GONE.H\n"), {"NEW.H", "", "10:30"}},
     {{"UTIL", "NEW.H is newer than UTIL.OBJ."}}},
    {"PrerequisiteOfAFurtherRuleForTheObject",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS\nOTHER.OBJ: GONE.H\nUTIL.OBJ: NEW.H\n"),
      {"NEW.H", "", "10:30"}},
     {{"UTIL", "NEW.H is newer than UTIL.OBJ."}}},
    {"NameDecoded",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: my\\ header$$.h\n"), {"my header$.h", "", "10:30"}},
     {{"UTIL", "my header$.h is newer than UTIL.OBJ."}}},
    {"Truncated",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: UTIL.BAS \\")},
     {{"UTIL", "UTIL.d cannot be read."}}},
    {"TruncatedAfterANewerHeader",
     "",
     {},
     {UtilDepfile("UTIL.OBJ: NEW.H \\"), {"NEW.H", "", "10:30"}},
     {{"UTIL", "NEW.H is newer than UTIL.OBJ."}}},
    {"TargetInOtherLetterCase",
     "",
     {},
     {UtilDepfile("util.obj: GONE.H\n")},
     {{"UTIL", "GONE.H does not exist."}}},
    // Files of that name that are not the module's depfile.
    {"DLanguageSourceOfThatName", "", {}, {UtilDepfile("module UTIL;\nimport GONE;\n")}, {}},
    {"RuleForAnotherObject", "", {}, {UtilDepfile("MAIN.OBJ: GONE.H\n")}, {}},
    {"Directory", "", {}, {{"UTIL.d", "", "09:58", AddedFile::Kind::kDirectory}}, {}},
    {"DeviceOrFifo",
     "",
     {},
     {{"UTIL.d", "UTIL.OBJ: GONE.H\n", "09:58", AddedFile::Kind::kNotRegular}},
     {}},
};

}  // namespace velm::test_cases
