// The command log of a 10,000-module program, as a run reads and writes it:
// every run parses it once, so the parse must stay well below a
// millisecond. Prints the medians of the parse and of serializing after
// a no-op run, an edit and a first run; exits 1 when the parse misses its
// target, 2 when the log does not parse back.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "depend/command_log.h"

namespace {

constexpr int kModules = 10000;
constexpr int kRuns = 200;
constexpr double kParseTargetMs = 1.0;

std::string Stem(int module) {
  return "src/subsystem_" + std::to_string(module % 50) + "/module_" + std::to_string(module);
}

// About 130 bytes, as a compile line with a few options is.
std::string CompileCommand(int module) {
  return "gcc -c -O2 -g -Wall -Wextra -Iinclude -DNDEBUG -MMD " + Stem(module) + ".c -o " +
         Stem(module) + ".o";
}

// Recorded in script order, as a first run records them.
velm::CommandLog ProgramLog() {
  velm::CommandLog log;
  std::string response_text;
  for (int i = 0; i < kModules; ++i) {
    log.RecordCompile(Stem(i) + ".o", CompileCommand(i));
    response_text += Stem(i) + ".o\r\n";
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
    const std::chrono::duration<double, std::milli> taken =
        std::chrono::steady_clock::now() - start;
    times.push_back(taken.count());
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

}  // namespace

int main() {
  const velm::CommandLog first_run = ProgramLog();
  const std::string bytes = velm::SerializeCommandLog(first_run);
  velm::CommandLog log = velm::ParseCommandLog(bytes);
  if (log != first_run) {
    std::fprintf(stderr, "the log does not parse back\n");
    return 2;
  }
  std::size_t kept = 0;  // so that the work is not optimised away
  const double parse_ms =
      MedianMs([&] { kept += velm::ParseCommandLog(bytes).Link("program").has_value() ? 1 : 0; });

  // A no-op run records every command it already has.
  for (int i = 0; i < kModules; ++i) log.RecordCompile(Stem(i) + ".o", CompileCommand(i));
  const double unchanged_ms = MedianMs([&] { kept += velm::SerializeCommandLog(log).size(); });
  // A run after an edit: one module compiled with another option, one added.
  log.RecordCompile(Stem(kModules / 2) + ".o", "gcc -c -O0 " + Stem(kModules / 2) + ".c");
  log.RecordCompile("src/added.o", "gcc -c src/added.c -o src/added.o");
  const double edited_ms = MedianMs([&] { kept += velm::SerializeCommandLog(log).size(); });
  const double first_run_ms =
      MedianMs([&] { kept += velm::SerializeCommandLog(first_run).size(); });

  std::printf("Command log: %d compile records and one link, %zu bytes; %d runs each, warm\n",
              kModules, bytes.size(), kRuns);
  std::printf("  parse                          median %7.3f ms   (target: under %.1f ms)\n",
              parse_ms, kParseTargetMs);
  std::printf("  serialize after a no-op run    median %7.3f ms\n", unchanged_ms);
  std::printf("  serialize after an edit        median %7.3f ms\n", edited_ms);
  std::printf("  serialize after a first run    median %7.3f ms\n", first_run_ms);
  if (kept == 0) return 2;
  if (parse_ms >= kParseTargetMs) {
    std::printf("  ABOVE TARGET\n");
    return 1;
  }
  std::printf("  within target\n");
  return 0;
}
