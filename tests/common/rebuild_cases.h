#pragma once

// The rebuild decisions as one table, run by the unit suite on the fake
// platform and by the end-to-end suite on real files, so that both hold the
// same cases.
//
// The project: modules MAIN and UTIL, library TOOLS. Up to date as each
// suite writes it: MAIN.BAS and UTIL.BAS at 09:50, MAIN.OBJ and UTIL.OBJ at
// 09:58, MAIN.EXE at 10:00, TOOLS.LIB at 09:00, all on one day. A case
// changes some of these, runs velm with its options and says which modules
// are compiled and whether the program is linked. A file's time is its
// stamp (local time in two-second units) and its full modification time,
// which decides between equal stamps.

#include <string>
#include <utility>
#include <vector>

namespace velm::test_cases {

// A change that removes the file.
inline constexpr const char* kMissing = "";

struct RebuildCase {
  const char* name;
  // The options word, as typed after the script name; empty for none.
  std::string options;
  // File and its new time: "HH:MM" or "HH:MM:SS" on the project's day, or a
  // whole "YYYY-MM-DD HH:MM:SS"; kMissing removes the file.
  std::vector<std::pair<std::string, std::string>> changes;
  // The modules compiled, in order.
  std::vector<std::string> compiled;
  // Whether a link is due from the stamps (after the compiles), and whether
  // the link runs.
  bool link_needed;
  bool linked;
};

inline const std::vector<RebuildCase> kRebuildCases = {
    {"NothingChanged", "", {}, {}, false, false},
    {"OneSourceEdited", "", {{"UTIL.BAS", "10:05"}}, {"UTIL"}, true, true},
    {"NoExecutable", "", {{"MAIN.EXE", kMissing}}, {}, true, true},
    {"ObjectMissing", "", {{"UTIL.OBJ", kMissing}}, {"UTIL"}, true, true},
    // One stamp (one two-second unit) and the same full time: neither is
    // newer.
    {"EqualStampsAndTimes",
     "",
     {{"UTIL.BAS", "09:58:10"}, {"UTIL.OBJ", "09:58:10"}, {"MAIN.EXE", "09:58:10"}},
     {},
     false,
     false},
    // Equal stamps go by the full modification time: here each product was
    // written after what it is made from.
    {"EqualStampsWithProductsWrittenLater",
     "",
     {{"UTIL.BAS", "09:58:10"},
      {"UTIL.OBJ", "09:58:11"},
      {"MAIN.OBJ", "10:00:00"},
      {"MAIN.EXE", "10:00:01"}},
     {},
     false,
     false},
    {"SourceSavedWithinTwoSecondsAfterItsObject",
     "",
     {{"UTIL.BAS", "09:58:11"}, {"UTIL.OBJ", "09:58:10"}},
     {"UTIL"},
     true,
     true},
    {"ObjectWrittenWithinTwoSecondsAfterTheExecutable",
     "",
     {{"MAIN.OBJ", "10:00:01"}},
     {},
     true,
     true},
    // Both dates count as 1 January 1980; the full time still decides.
    {"SourceAndObjectBefore1980",
     "",
     {{"UTIL.BAS", "1979-06-01 00:00:00"}, {"UTIL.OBJ", "1978-01-01 00:00:00"}},
     {"UTIL"},
     true,
     true},
    {"ObjectAndSourceBefore1980",
     "",
     {{"UTIL.BAS", "1978-01-01 00:00:00"}, {"UTIL.OBJ", "1979-06-01 00:00:00"}},
     {},
     false,
     false},
    {"LibraryWrittenWithinTwoSecondsAfterTheExecutable",
     "",
     {{"TOOLS.LIB", "10:00:01"}},
     {},
     true,
     true},
    {"SourceOneTwoSecondUnitNewer",
     "",
     {{"UTIL.BAS", "09:58:12"}, {"UTIL.OBJ", "09:58:11"}},
     {"UTIL"},
     true,
     true},
    {"ObjectNewerThanTheExecutable", "", {{"UTIL.OBJ", "10:10"}}, {}, true, true},
    {"LibraryNewerThanTheExecutable", "", {{"TOOLS.LIB", "10:20"}}, {}, true, true},
    {"ObjectsOlderThanSourcesButExecutableNewest",
     "",
     {{"MAIN.BAS", "09:55"}, {"UTIL.BAS", "09:55"}, {"MAIN.OBJ", "09:50"}, {"UTIL.OBJ", "09:50"}},
     {"MAIN", "UTIL"},
     true,
     true},
    // Stamps compare signed: 2044 counts as older than everything.
    {"SourceDated2044", "", {{"UTIL.BAS", "2044-01-01 00:00:00"}}, {}, false, false},
    {"MissingFilesTakenAsOld",
     "/E",
     {{"UTIL.BAS", kMissing}, {"UTIL.OBJ", kMissing}, {"TOOLS.LIB", kMissing}},
     {},
     false,
     false},
    {"MissingSourceAndLibraryTakenAsOld",
     "/E",
     {{"UTIL.BAS", kMissing}, {"TOOLS.LIB", kMissing}},
     {},
     false,
     false},
    {"MissingFilesTakenAsOldWithoutExecutable",
     "/E",
     {{"UTIL.BAS", kMissing},
      {"UTIL.OBJ", kMissing},
      {"MAIN.EXE", kMissing},
      {"TOOLS.LIB", kMissing}},
     {},
     true,
     true},
    {"MissingExecutableStillLinksWhenMissingFilesAreOld",
     "/E",
     {{"UTIL.BAS", kMissing}, {"MAIN.EXE", kMissing}},
     {},
     true,
     true},
    {"LinkOnlyCompilesNothing", "/L", {{"UTIL.BAS", "10:05"}}, {}, false, false},
    // The source is newer than its object, yet only the link is made.
    {"LinkOnlyStillChecksTheObjects",
     "/L",
     {{"UTIL.BAS", "10:30"}, {"UTIL.OBJ", "10:10"}},
     {},
     true,
     true},
    {"LinkOnlyWithAMissingObject",
     "/L",
     {{"UTIL.BAS", "10:05"}, {"UTIL.OBJ", kMissing}},
     {},
     false,
     false},
    {"ForceAll", "/F", {}, {"MAIN", "UTIL"}, true, true},
    {"LinkOnlyWithForceAll", "/L/F", {}, {}, false, true},
    {"CompileOnly", "/C", {{"UTIL.BAS", "10:05"}}, {"UTIL"}, true, false},
};

}  // namespace velm::test_cases
