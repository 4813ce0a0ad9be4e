// The command log of a 10,000-module program, as a run reads and writes it:
// every run parses it once, so the parse must stay well below a
// millisecond. Each module's record names its source and 10 of 50 shared
// headers, as its depfile did. Prints the medians of the parse and of
// serializing after an edit and after a first run, and the file's size;
// exits 1 when the parse misses its target, 2 when the log does not parse
// back.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "depend/command_log.h"

namespace {

constexpr int kModules = 10000;
constexpr int kHeadersEach = 10;
constexpr int kHeaders = 50;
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

velm::NewCompileRecord Record(int module, const std::string& command) {
  velm::DepfileReading depfile{velm::DepfileKind::kComplete,
                               1000 + module,
                               1700000000000000000 + module * 1000003LL,
                               {Stem(module) + ".c"}};
  for (int i = 0; i < kHeadersEach; ++i) {
    depfile.prerequisites.push_back("include/header_" +
                                    std::to_string((module + 7 * i) % kHeaders) + ".h");
  }
  return velm::NewCompileRecord{
      Stem(module) + ".o", command,
      velm::EntryState{1000 + module, 1700000000000000000 + module * 1000001LL,
                       static_cast<std::uint64_t>(5000 + module % 977)},
      std::move(depfile)};
}

// Recorded in script order, as a first run records them.
velm::CommandLog ProgramLog() {
  velm::CommandLog log;
  std::string response_text;
  for (int i = 0; i < kModules; ++i) {
    log.Apply(Record(i, CompileCommand(i)));
    response_text += Stem(i) + ".o\r\n";
  }
  log.Apply(velm::NewLinkRecord{"program", "velm-link @velm.rsp", response_text});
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
  std::vector<std::string> objects;
  for (int i = 0; i < kModules; ++i) objects.push_back(Stem(i) + ".o");
  const std::vector<std::string_view> order(objects.begin(), objects.end());
  const std::string bytes = velm::SerializeCommandLog(first_run, order);
  velm::CommandLog log = velm::ParseCommandLog(bytes);
  if (log != first_run) {
    std::fprintf(stderr, "the log does not parse back\n");
    return 2;
  }
  std::size_t kept = 0;  // so that the work is not optimised away
  const double parse_ms =
      MedianMs([&] { kept += velm::ParseCommandLog(bytes).FindLink("program") != nullptr; });

  // A run after an edit: one module compiled with another option, one added.
  log.Apply(Record(kModules / 2, "gcc -c -O0 " + Stem(kModules / 2) + ".c"));
  log.Apply(Record(kModules, CompileCommand(kModules)));
  const double edited_ms = MedianMs([&] { kept += velm::SerializeCommandLog(log, order).size(); });
  const double first_run_ms =
      MedianMs([&] { kept += velm::SerializeCommandLog(first_run, order).size(); });

  std::printf(
      "Command log: %d compile records of %d prerequisites each and one link, %zu bytes;"
      " %d runs each, warm\n",
      kModules, kHeadersEach + 1, bytes.size(), kRuns);
  std::printf("  parse                          median %7.3f ms   (target: under %.1f ms)\n",
              parse_ms, kParseTargetMs);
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
