#pragma once

// One run of velm on the fake platform with its script file in memory, for
// the tests of the line reader, the parser, the rebuild decisions and the
// build stages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/make_state.h"
#include "fake/fake_platform.h"
#include "unit/run_to_exit.h"

namespace velm {

// A stamp on the day every test plays on.
inline FileStamp At(int hour, int minute, int second = 0) {
  return FakePlatform::MakeStamp(1992, 4, 12, hour, minute, second);
}

// The lines, each ended by CR LF.
inline std::string ScriptText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Every "Reason:  " line of the output, without the word, in order.
inline std::vector<std::string> ReasonLines(const std::string& output) {
  std::vector<std::string> reasons;
  constexpr std::string_view kReason = "Reason:  ";
  for (std::size_t at = output.find(kReason); at != std::string::npos;
       at = output.find(kReason, at + 1)) {
    reasons.push_back(output.substr(at + kReason.size(),
                                    output.find("\r\n", at) - at - kReason.size()));
  }
  return reasons;
}

// A make script from its parts: compiler and linker line, then the source,
// object and library sections, each opened by its section line.
struct ScriptParts {
  std::string compiler = "BC";
  std::string linker = "LINK";
  std::vector<std::string> sources{};
  std::vector<std::string> objects{};
  std::vector<std::string> libraries{};
};

inline std::vector<std::string> MakeScript(const ScriptParts& parts) {
  std::vector<std::string> lines = {"'begin make", "'" + parts.compiler, "'" + parts.linker,
                                    "'begin BAS"};
  for (const std::string& entry : parts.sources) lines.push_back("'" + entry);
  lines.push_back("'begin OBJ");
  for (const std::string& entry : parts.objects) lines.push_back("'" + entry);
  lines.push_back("'begin LIB");
  for (const std::string& entry : parts.libraries) lines.push_back("'" + entry);
  lines.push_back("'end make");
  return lines;
}

struct ScriptRun {
  // Plain mode, so plain_output is the whole console, status texts included.
  explicit ScriptRun(std::string script_file = "MAIN.BAS") {
    fake.plain_mode = true;
    StartUp(state);
    state.ScriptFile = std::move(script_file);
    state.WorkText = state.ScriptFile;
  }
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  void SetScript(std::string bytes) {
    fake.AddFile(state.ScriptFile, std::move(bytes), At(9, 0));
  }
  void SetScript(const std::vector<std::string>& lines) { SetScript(ScriptText(lines)); }

  // Runs the steps in order; the exit status when one of them ended the run.
  template <typename... Steps>
  std::optional<int> Run(Steps... steps) {
    return RunToExit([&] { (steps(state), ...); });
  }

  FakePlatform fake;
  MakeState state{fake};
};

}  // namespace velm
