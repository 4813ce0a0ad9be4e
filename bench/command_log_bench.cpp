// The command log of a 10,000-module program, as a no-op run reads it: the
// log is parsed once per run, so its parse must stay well below a
// millisecond. Prints the medians of parsing and serializing it; exits 1
// when the parse misses its target, 2 when the log does not parse back.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "make/command_log.h"

namespace {

constexpr int kModules = 10000;
constexpr int kRuns = 200;
constexpr double kParseTargetMs = 1.0;

velm::CommandLog ProgramLog() {
  velm::CommandLog log;
  std::string response_text;
  for (int i = 0; i < kModules; ++i) {
    const std::string stem = "src/subsystem_" + std::to_string(i % 50) + "/module_" + std::to_string(i);
    // About 100 bytes, as a compile line with a few options is.
    log.RecordCompile(stem + ".o", "gcc -c -O2 -g -Wall -Wextra -Iinclude -DNDEBUG -MMD " + stem +
                                       ".c -o " + stem + ".o");
    response_text += stem + ".o\r\n";
  }
  log.RecordLink("program", "velm-link @velm.rsp", response_text);
  return log;
}

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

}  // namespace

int main() {
  const velm::CommandLog log = ProgramLog();
  const std::string bytes = velm::SerializeCommandLog(log);
  velm::CommandLog parsed = velm::ParseCommandLog(bytes);
  if (parsed != log) {
    std::fprintf(stderr, "the log does not parse back\n");
    return 2;
  }
  std::size_t kept = 0;  // so that the work is not optimised away
  const double parse_ms =
      MedianMs([&] { kept += velm::ParseCommandLog(bytes).Link("program").has_value() ? 1 : 0; });
  // A no-op run records every command it already has: the file's own bytes.
  for (int i = 0; i < kModules; ++i) {
    const std::string name = "src/subsystem_" + std::to_string(i % 50) + "/module_" + std::to_string(i) + ".o";
    parsed.RecordCompile(name, std::string(*parsed.CompileCommand(name)));
  }
  const double unchanged_ms = MedianMs([&] { kept += velm::SerializeCommandLog(parsed).size(); });
  // A run that compiled something sorts and writes every record.
  const double changed_ms = MedianMs([&] { kept += velm::SerializeCommandLog(log).size(); });

  std::printf("Command log: %d compile records and one link, %zu bytes; %d runs each, warm\n",
              kModules, bytes.size(), kRuns);
  std::printf("  parse                       median %7.3f ms   (target: under %.1f ms)\n", parse_ms,
              kParseTargetMs);
  std::printf("  serialize, nothing changed  median %7.3f ms\n", unchanged_ms);
  std::printf("  serialize, all sorted       median %7.3f ms\n", changed_ms);
  if (kept == 0) return 2;
  if (parse_ms >= kParseTargetMs) {
    std::printf("  ABOVE TARGET\n");
    return 1;
  }
  std::printf("  within target\n");
  return 0;
}
