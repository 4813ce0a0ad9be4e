// Projects of any size, and names whose folders hold dots: a script names
// any number of files, and a name's extension is that of its last path
// component.

#include <string>
#include <vector>

#include "e2e/project_fixture_support.h"

namespace velm::e2e {
namespace {

std::string Numbered(const char* prefix, int number) {
  std::string digits = std::to_string(number);
  return prefix + std::string(4 - digits.size(), '0') + digits;
}

using ProjectSizeTest = ProjectTest;

// Forty modules, none compiled yet: every one compiles in script order and
// the program links them all.
TEST_F(ProjectSizeTest, FortyModulesCompileAndLinkInScriptOrder) {
  ProjectScript script{.sources = {}};
  std::vector<std::string> compiles;
  std::string response;
  for (int i = 1; i <= 40; ++i) {
    const std::string module = Numbered("M", i);
    script.sources.push_back(i == 1 ? "MAIN.BAS" : module);
    const std::string source = i == 1 ? "MAIN" : module;
    if (i > 1) WriteProjectFile(source + ".BAS", "", At("09:00"));
    compiles.push_back("CompilerName /A " + source + ".BAS, " + source + ".OBJ ;");
    response += source + ".OBJ" + (i < 40 ? "+" : "") + "\r\n";
  }
  WriteProjectFile("MAIN.BAS", ScriptText(script), At("09:00"));
  response += "MAIN.EXE /B\r\n;\r\n";

  const RunResult result = Make({"main"});

  std::vector<std::string> expected = compiles;
  expected.push_back("LinkerName @VELM.RSP");
  EXPECT_EQ(tools_.Commands(), expected);
  EXPECT_EQ(tools_.ResponseFileSeen(1), response);
  EXPECT_EQ(Ending(result), "exit 0");
}

// A thousand modules, objects and libraries, with only the executable
// missing: nothing compiles, and the response file lists every entry in
// script order.
TEST_F(ProjectSizeTest, AThousandModulesAreLinkedInScriptOrder) {
  ProjectScript script{.sources = {"MAIN.BAS"}};
  WriteProjectFile("MAIN.OBJ", "", At("09:58"));
  std::string objects = "MAIN.OBJ+\r\n";
  for (int i = 2; i <= 1000; ++i) {
    const std::string module = Numbered("M", i);
    script.sources.push_back(module + ".BAS /O" + std::to_string(i));
    WriteProjectFile(module + ".BAS", "", At("09:50"));
    WriteProjectFile(module + ".OBJ", "", At("09:58"));
    objects += module + ".OBJ+\r\n";
  }
  std::string libraries;
  for (int i = 1; i <= 300; ++i) {
    script.objects.push_back(Numbered("X", i));
    WriteProjectFile(Numbered("X", i) + ".OBJ", "", At("09:00"));
    objects += Numbered("X", i) + ".OBJ" + (i < 300 ? "+" : "") + "\r\n";
    script.libraries.push_back(Numbered("L", i));
    WriteProjectFile(Numbered("L", i) + ".LIB", "", At("09:00"));
    libraries += Numbered("L", i) + ".LIB" + (i < 300 ? "+" : "") + "\r\n";
  }
  WriteProjectFile("MAIN.BAS", ScriptText(script), At("09:50"));

  const RunResult result = Make({"main", "/M"});

  EXPECT_EQ(tools_.Commands(), std::vector<std::string>{"LinkerName @VELM.RSP"});
  EXPECT_EQ(tools_.ResponseFileSeen(1), objects + "MAIN.EXE /B\r\nMAIN.MAP\r\n" + libraries);
  EXPECT_EQ(WithSecondsMasked(result.output), LinkBlock() + kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

using LastComponentTest = ProjectTest;

// Sources named from a sibling folder keep objects of their own beside
// them: the dots of ".." are no extension.
TEST_F(LastComponentTest, SourcesInASiblingFolderGetTheirOwnObjects) {
  MakeDirectory(root_.Path("lib"));
  WriteFile(root_.Path("lib/lz4.c"), "");
  SetModificationTime(root_.Path("lib/lz4.c"), At("09:00"));
  WriteFile(root_.Path("lib/xxhash.c"), "");
  SetModificationTime(root_.Path("lib/xxhash.c"), At("09:00"));
  WriteProjectFile("main.c", "", At("09:00"));
  WriteProjectFile("MAIN.BAS",
                   CrLfLines(test_scripts::ScriptLines(
                       {.compiler = "CompilerName",
                        .linker = "LinkerName",
                        .sections = {{"c", {"MAIN.BAS", "main.c", "../lib/lz4.c", "../lib/xxhash"}},
                                     {"o", {}}}})),
                   At("09:00"));

  const RunResult result = Make({"main", "/F"});

  EXPECT_EQ(tools_.Commands(), (std::vector<std::string>{
                                   "CompilerName MAIN.BAS, MAIN.o ;",
                                   "CompilerName main.c, main.o ;",
                                   "CompilerName ../lib/lz4.c, ../lib/lz4.o ;",
                                   "CompilerName ../lib/xxhash.c, ../lib/xxhash.o ;",
                                   "LinkerName @VELM.RSP",
                               }));
  EXPECT_EQ(tools_.ResponseFileSeen(1),
            "MAIN.o+\r\nmain.o+\r\n../lib/lz4.o+\r\n../lib/xxhash.o\r\nMAIN.EXE \r\n;\r\n");
  EXPECT_EQ(Ending(result), "exit 0");
}

// A script in a folder with a dot in its name: the extension added, the
// executable, the map file and the objects all stay in that folder; a
// name with two dots loses only its last extension.
TEST_F(LastComponentTest, AFolderWithADotKeepsTheProgramInIt) {
  MakeDirectory(InProject("v1.2"));
  WriteProjectFile("v1.2/foo.test.c", "", At("09:00"));
  WriteProjectFile("v1.2/main.c",
                   CrLfLines(test_scripts::ScriptLines(
                       {.compiler = "CompilerName",
                        .linker = "LinkerName",
                        .sections = {{"c", {"v1.2/main.c", "v1.2/foo.test.c"}}, {"o", {}}}})),
                   At("09:00"));
  tools_.InstallLinker("LinkerName", {}, "v1.2/main.EXE");

  const RunResult result = Make({"v1.2/main.c", "/F/M"});

  EXPECT_EQ(tools_.Commands(), (std::vector<std::string>{
                                   "CompilerName v1.2/main.c, v1.2/main.o ;",
                                   "CompilerName v1.2/foo.test.c, v1.2/foo.test.o ;",
                                   "LinkerName @VELM.RSP",
                               }));
  EXPECT_EQ(tools_.ResponseFileSeen(1),
            "v1.2/main.o+\r\nv1.2/foo.test.o\r\nv1.2/main.EXE \r\nv1.2/main.MAP;\r\n");
  EXPECT_EQ(Ending(result), "exit 0");
}

// A script named without an extension in a folder with a dot gets ".BAS".
TEST_F(LastComponentTest, AScriptNameWithoutExtensionGetsOneInADottedFolder) {
  MakeDirectory(InProject("v1.2"));
  WriteProjectFile("v1.2/PROG.BAS",
                   CrLfLines(test_scripts::ScriptLines({.sections = {{"BAS", {}}}})), At("09:00"));

  const RunResult result = Make({"v1.2/prog"});

  EXPECT_EQ(WithSecondsMasked(result.output), kCompletionReport);
  EXPECT_EQ(Ending(result), "exit 0");
}

}  // namespace
}  // namespace velm::e2e
