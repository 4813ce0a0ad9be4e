/*
 * Builds one line of text from the counts and names passed in, without drawing it or limiting its
 * length.
 */
#include "make/progress_line.h"

namespace velm {

std::string ProgressLine(int finished, int decided, const std::vector<std::string>& running,
                         bool stopping) {
  const std::string count = std::to_string(running.size());
  // When stopping, finished and decided go unused; with nothing running the other form still ends
  // in "0 running:".
  std::string line =
      stopping ? "stopping: waiting for " + count +
                     (running.size() == 1 ? " running compile:" : " running compiles:")
               : "[" + std::to_string(finished) + "/" + std::to_string(decided) + "] " + count +
                     " running:";
  for (const std::string& source : running) line += " " + source;
  return line;
}

}  // namespace velm
