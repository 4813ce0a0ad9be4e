#pragma once

#include <array>
#include <string>

namespace velm::test_texts {

// The usage screen's 18 rows, from row 6 on, as the user is to read them:
// the one expectation every suite that shows the screen compares with.
inline const std::array<std::string, 18> kUsageRows = {
    "Syntax:  VELM filename",
    "",
    " Where:  filename is the source code file spec containing Make "
    "instructions",
    "         as commented statements (near top of file is best).",
    "",
    "'begin make",
    "'  path\\CompilerName",
    "'  path\\LinkerName /LinkOption(s)",
    "'  begin BAS",
    "'    path\\SourceFile /CompileOption(s)         '(main module)",
    "'           \"                                  '(additional files "
    "optional)",
    "'  begin OBJ",
    "'    [path\\ObjectFile]",
    "'           \"                                  '(additional files "
    "optional)",
    "'  begin LIB",
    "'    [path\\LibFile]",
    "'           \"                                  '(additional files "
    "optional)",
    "'end make",
};

inline constexpr int kUsageFirstRow = 6;

}  // namespace velm::test_texts
