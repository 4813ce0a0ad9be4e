// The platform on the paths a failing system takes, as every system must
// take them: a refused start is delivered with its cause, a failed
// replacement keeps the old file, a lookup the system cannot answer is no
// missing file. Each system puts in its own faults.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/next_finished.h"
#include "platform/faults_contract.h"

namespace velm::platform_test {

using Kind = CommandOutcome::Kind;

TEST_P(RefusedStartTest, IsDeliveredWithItsCauseAndLeavesNothingOpen) {
  const RefusedStartCase& c = GetParam();
  SystemParts platform;
  const int before = OpenHandles();
  c.fault(system_calls);

  const CommandId id = platform.commands.StartCommand("echo never", {});
  const FinishedCommand finished = test_support::NextFinished(platform.commands);

  EXPECT_EQ(finished.id, id);
  EXPECT_EQ(finished.outcome.kind, c.kind);
  EXPECT_EQ(finished.outcome.code, c.error);
  EXPECT_EQ(finished.outcome.reason, c.kind == Kind::kNoResources ? ErrorText(c.error) : "");
  EXPECT_EQ(finished.output, "");
  Restore();
  EXPECT_EQ(OpenHandles(), before);
}

TEST_P(ReplaceFailureTest, KeepsTheOldFileAndLeavesNoTemporary) {
  Folder folder;
  const std::string path = folder.Path("compile_commands.json");
  WriteFile(path, "old");
  SystemParts platform;
  GetParam().fault(system_calls);

  EXPECT_FALSE(
      platform.files.WriteFileAtomically(path, "new bytes", Files::LinkAtName::kRefused).ok());

  Restore();
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"compile_commands.json"});
}

TEST_P(LookupFailureTest, TellsTheSystemsReasonNotAMissingFile) {
  Folder folder;
  WriteFile(folder.Path("program.c"), "int main;\n");
  SystemParts platform;
  GetParam().fault(system_calls);

  const FileLookup lookup = platform.files.FindEntry(folder.Path(GetParam().written));
  const FileRead read = platform.files.ReadFile(folder.Path(GetParam().written),
                                                [](std::string_view) { return true; });

  const std::string reason = ErrorText(GetParam().error);
  EXPECT_EQ(lookup.result, FileLookup::Result::kFailed);
  EXPECT_EQ(lookup.failure, reason);
  EXPECT_EQ(read.status, FileRead::Status::kLookupFailed);
  EXPECT_EQ(read.failure, reason);
}

}  // namespace velm::platform_test
