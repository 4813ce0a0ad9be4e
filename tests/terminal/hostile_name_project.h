#pragma once

// A project whose depfile names a header with control bytes in its name,
// as the terminal tests of both systems run it.

#include <string>

#include "common/files.h"
#include "scratch_dir.h"

namespace velm::terminal_tests {

// A header that would set the window's title and clear the screen, were
// its name sent to the terminal as it is.
inline constexpr char kHostileHeader[] = "h\x1b]2;TITLE\a\x1b[2J.h";

// main.c is up to date by its stamps, and its depfile names the header,
// which does not exist: `velm main.c /2/N` gives the header's name as the
// reason the module is compiled.
inline void WriteHostileNameProject(const ScratchDir& dir) {
  dir.Write("main.c",
            "/* BEGIN MAKE\n'  ./fakecc.sh\n'\n'  begin c\n'    main.c -o main.o\n"
            "'  begin o\n'end make\n*/\n");
  dir.Write("main.o", "");
  dir.Write("main.d", std::string("main.o: main.c ") + kHostileHeader + "\n");
  test_support::SetModificationTime(dir.path() + "/main.c", 1704103200);
  test_support::SetModificationTime(dir.path() + "/main.o", 1704106800);
}

// The reason line as the screen shows it: Escape as U+2190, the bell as
// U+2022.
inline constexpr char kShownReason[] = "Reason:  h\u2190]2;TITLE\u2022\u2190[2J.h does not exist.";

}  // namespace velm::terminal_tests
