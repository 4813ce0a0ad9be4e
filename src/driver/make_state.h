#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "depend/file_time.h"
#include "platform/platform.h"
#include "script/input_window.h"

namespace velm {

// Every value of one run. The subsystems are free functions that read and
// leave their results in these named fields.
struct MakeState {
  explicit MakeState(Platform& platform) : platform(platform) {}

  Platform& platform;

  // Entry tables: slot 0 holds the link options, slots 1 to EntryCount the
  // source, object and library entries in script order.
  int MaxEntry = 0;
  std::array<std::string, 33> EntryTable{};
  std::array<FileStamp, 33> EntryStamps{};
  // The finer time of each source, beside its stamp; none when missing.
  std::array<std::optional<FineTime>, 33> EntryFineTimes{};

  // Settings from the command line. The option fields hold 0 or the 1-based
  // position at which the option was found.
  std::string ScriptFile;
  std::string CommentMark;
  int ForceAll = 0;
  int ShortCompileForm = 0;
  int MapFile = 0;
  int MissingAsOld = 0;
  int CompileOnly = 0;
  int LinkOnly = 0;
  // Beyond the six: "/J" compiles in parallel, "/N" is a dry run, "/W"
  // shows the reason for every compile and link.
  int JobsOption = 0;
  int DryRun = 0;
  int ShowReasons = 0;
  // How many compiles may run at once: 1 unless /J asks for more.
  int Jobs = 1;

  // Script contents.
  std::string SourceExt;
  std::string ObjectExt;
  std::string SectionExt;
  std::string CompilerLine;
  std::string LinkerName;
  int EntryCount = 0;
  int SourceCount = 0;
  int ObjectCount = 0;
  int LibraryCount = 0;
  int SectionCount = 0;
  bool EndSeen = false;
  int LineNumber = 0;
  bool AtEndOfFile = false;
  // The script file's bytes ahead of the line reader; OpenScript resets it.
  InputWindow ScriptInput;

  // Dependency state.
  FileStamp LastStamp = 0;
  // The finer time of the file the last StampLookup found; none when it
  // found nothing (also when /E takes the file as old).
  std::optional<FineTime> LastFineTime;
  bool LastFound = false;
  bool ReportMissing = false;
  bool FileMissing = false;
  std::string ExeBase;
  std::string ExeFile;
  FileStamp ReferenceStamp = 0;
  std::optional<FineTime> ReferenceFineTime;
  bool LinkNeeded = false;
  bool CompileNeeded = false;
  bool ObjectsChecked = false;
  // Why the module in hand is compiled, and the first cause the run met
  // for the link; empty while there is none.
  std::string CompileReason;
  std::string LinkReason;
  // The time of every name a depfile listed, looked up once per run:
  // compiles write objects and depfiles, not the headers they read.
  std::unordered_map<std::string, FileTime> PrerequisiteTimes;

  // Build working fields.
  int LoopIndex = 0;
  std::string SourceFile;
  std::string CompileOptions;
  std::string ObjectFile;
  std::string CompileCommand;
  std::string LinkCommand;
  int ListOffset = 0;
  // The lines a dry run's response file would hold, each ended by CR LF.
  std::string DryRunResponse;

  // Console fields.
  int BannerAttr = 0;
  int HighAttr = 0;
  int NormalAttr = 0;
  std::string MessageText;
  int ScreenRow = 0;
  int ScreenCol = 0;
  int ScreenAttr = 0;
  int KeyCode = 0;

  // Working fields of the text routines.
  std::string WorkText;
  std::string LineText;
  std::string WordText;
  std::string SearchKey;
  int HitPos = 0;
  int ScanPos = 0;

  // Timing.
  Ticks StartTicks = 0;
  Ticks EndTicks = 0;

  // Texts prepared at start-up.
  std::string EmptyText;
  std::string BlankText;
  std::string DotText;
  std::string SemicolonText;
  std::string TerminatedText;
  std::string LineEnd;
  std::string ResponseFileName;
  std::string BeginKey;
  std::string DittoLine;
  std::string FindInfo;
};

// Every end of a run comes through here.
[[noreturn]] void EndRun(MakeState& state, ExitStatus status);

// Start-up: the tables, the prepared texts, the attributes, ReportMissing
// and the start tick count.
void StartUp(MakeState& state);

}  // namespace velm
