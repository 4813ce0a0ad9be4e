#pragma once

#include <string>
#include <vector>

namespace velm {

// The line a run of compiles beside each other shows while it waits:
// "[5/32] 4 running: parser.c lexer.c eval.c main.c", finished of decided,
// then the running compiles' sources; once Escape or a failure has stopped
// new starts, "stopping: waiting for 3 running compiles: eval.c ...".
std::string ProgressLine(int finished, int decided, const std::vector<std::string>& running,
                         bool stopping);

}  // namespace velm
