// Names judged by their last path component: where that component begins,
// whether it has a dot (and so needs an extension), and where CutAtDot cuts.

#include "base/path_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velm {
namespace {

struct NameCase {
  std::string name;
  std::string last_component;
  bool has_dot;
  std::string cut;
};

TEST(NamesTest, LastComponentDecidesTheExtension) {
  const std::vector<NameCase> cases = {
      {"MAIN.BAS", "MAIN.BAS", true, "MAIN"},
      {"main.bas", "main.bas", true, "main"},
      {"MAIN", "MAIN", false, "MAIN"},
      {"UTIL.", "UTIL.", true, "UTIL"},
      {".profile", ".profile", true, ""},
      {"", "", false, ""},
      {"SUB/UTIL.BAS", "UTIL.BAS", true, "SUB/UTIL"},
      {"../MAIN.BAS", "MAIN.BAS", true, "../MAIN"},
      {"../MAIN", "MAIN", false, "../MAIN"},
      // A dot in a folder's name says nothing of the file's own.
      {"PRJ.V2/MAIN.BAS", "MAIN.BAS", true, "PRJ.V2/MAIN"},
      {"V1.2/MAIN", "MAIN", false, "V1.2/MAIN"},
      {"../lib/lz4.c", "lz4.c", true, "../lib/lz4"},
      // The last dot of the component is cut at.
      {"foo.test.c", "foo.test.c", true, "foo.test"},
      {"DIR/", "", false, "DIR/"},
#ifdef _WIN32
      // Windows names also separate components with a backslash or a drive's
      // colon.
      {"C:\\PRJ.V2\\MAIN", "MAIN", false, "C:\\PRJ.V2\\MAIN"},
      {"..\\MAIN", "MAIN", false, "..\\MAIN"},
      {"C:MAIN.BAS", "MAIN.BAS", true, "C:MAIN"},
      {"A/B.X\\C", "C", false, "A/B.X\\C"},
#else
      // A backslash is an ordinary character.
      {"C:\\PRJ.V2\\MAIN", "C:\\PRJ.V2\\MAIN", true, "C:\\PRJ"},
      {"..\\MAIN", "..\\MAIN", true, "."},
      {"C:MAIN.BAS", "C:MAIN.BAS", true, "C:MAIN"},
      {"A/B.X\\C", "B.X\\C", true, "A/B"},
#endif
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE("'" + c.name + "'");
    EXPECT_EQ(LastComponent(c.name), c.last_component);
    EXPECT_EQ(LastComponentHasDot(c.name), c.has_dot);
    EXPECT_EQ(CutAtDot(c.name), c.cut);
  }
}

}  // namespace
}  // namespace velm
