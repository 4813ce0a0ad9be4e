#include "core/options.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/ascii.h"
#include "base/path_names.h"
#include "base/text_routines.h"

namespace velm {

namespace {

constexpr int kMostJobs = 256;

// The count of digits right behind "/J" at position jobs_at (1-based), at
// most kMostJobs; 0 without digits.
int JobDigits(std::string_view options_text, int jobs_at) {
  int jobs = 0;
  for (std::size_t at = static_cast<std::size_t>(jobs_at) + 1;
       at < options_text.size() && options_text[at] >= '0' && options_text[at] <= '9'; ++at) {
    jobs = std::min(kMostJobs, jobs * 10 + (options_text[at] - '0'));
  }
  return jobs;
}

// Every option is looked for on its own, anywhere in the text.
void ReadOptionLetters(std::string_view options_text, const std::function<int()>& processor_count,
                       Options& options) {
  const auto given = [&](std::string_view option) { return FindText(options_text, option) != 0; };
  options.force_all = given("/F");
  options.short_compile_form = given("/2");
  options.map_file = given("/M");
  options.missing_as_old = given("/E");
  options.compile_only = given("/C");
  options.link_only = given("/L");
  options.dry_run = given("/N");
  options.show_reasons = given("/W") || options.dry_run;
  options.compile_database = given("/D");
  options.keep_going = given("/K");
  options.trace = given("/T");
  if (const int jobs_at = FindText(options_text, "/J"); jobs_at != 0) {
    const int jobs = JobDigits(options_text, jobs_at);
    options.jobs = jobs != 0 ? jobs : std::clamp(processor_count(), 1, kMostJobs);
  }
}

}  // namespace

std::optional<Options> ReadOptions(std::string_view command_tail,
                                   const std::optional<std::string>& velm_options,
                                   const std::function<int()>& processor_count) {
  const std::string text = UpperCase(TrimmedFront(command_tail, " \t"));
  if (text.empty()) return std::nullopt;

  Options options;
  int position = 1;
  const std::string script_name = NextWord(text, position);
  if (LastComponentHasDot(script_name)) {
    options.script_file = script_name;
    if (LastComponent(script_name).find(".ASM") != std::string_view::npos) {
      options.comment_mark = ';';
    }
  } else {
    options.script_file = script_name + ".BAS";
  }

  // Options the user always wants follow those on the command line, so one
  // given there is found first.
  std::string options_text = NextWord(text, position);
  if (velm_options && !velm_options->empty()) options_text += " " + UpperCase(*velm_options);
  if (!options_text.empty()) ReadOptionLetters(options_text, processor_count, options);
  return options;
}

}  // namespace velm
