#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velm {

// What the command line asks of the run.
struct Options {
  // The script's source file, upper-cased, ".BAS" added when the name's
  // last component has no dot.
  std::string script_file;
  // The comment mark of script lines: ";" when the last component of the
  // script's name contains ".ASM", else "'".
  char comment_mark = '\'';

  bool force_all = false;           // /F
  bool short_compile_form = false;  // /2
  bool map_file = false;            // /M
  bool missing_as_old = false;      // /E
  bool compile_only = false;        // /C
  bool link_only = false;           // /L
  bool dry_run = false;             // /N
  bool show_reasons = false;        // /W, or /N, which implies it
  bool compile_database = false;    // /D: compile_commands.json
  bool keep_going = false;          // /K: a failed compile stops no other
  bool trace = false;               // /T: velm_trace.json
  // How many compiles may run at once: 1 unless /J asks for more.
  int jobs = 1;

  // Compiles run beside each other; a dry run runs nothing.
  bool RunsInParallel() const { return jobs > 1 && !dry_run; }
};

// The options from the command tail and the value of VELM_OPTIONS (none
// when it is not set); nothing for a tail of blanks and tabs alone, which
// asks for the usage screen. A bare /J asks processor_count, which is not
// called otherwise.
std::optional<Options> ReadOptions(std::string_view command_tail,
                                   const std::optional<std::string>& velm_options,
                                   const std::function<int()>& processor_count);

}  // namespace velm
