#include "script/parser.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/path_names.h"
#include "base/text_routines.h"
#include "script/line_reader.h"

namespace velm {

namespace {

constexpr std::string_view kBeginKey = "BEGIN ";
constexpr std::string_view kEndKey = "END MAKE";

bool BeginsWith(std::string_view content, std::string_view key) {
  return FindKeyword(content, key) == 1;
}

// A section line names its section from position 7 on, wherever its
// keyword stood.
std::string SectionExtension(std::string_view line) { return "." + ExtractText(line, 7); }

// A name gets its section's extension when its last component has none.
std::string CompletedName(std::string name, std::string_view extension) {
  if (!LastComponentHasDot(name)) name += extension;
  return name;
}

// Every line ahead of the script is searched where it stands and not kept,
// so a file of program text costs no more memory than its script. The end
// of the file is tested first: a last line without a line end is never
// taken as the opening line.
MaybeStop FindOpeningLine(ScriptReader& reader, const std::string& script_file) {
  OrStop<bool> holds_key = reader.FindLineHolding("BEGIN MAKE");
  if (holds_key.stopped()) return holds_key.stop();
  if (reader.AtEndOfFile()) return Stop::Fatal("Make script not found in " + script_file);
  return std::nullopt;
}

class ScriptParser {
 public:
  ScriptParser(const Options& options, Files& files, StampLookup& lookup,
               const ProductsAhead& products_ahead)
      : options_(options), reader_(files, options.script_file, options.comment_mark),
        lookup_(lookup), products_ahead_(products_ahead) {}

  OrStop<Script> Read() {
    if (MaybeStop stop = reader_.Open()) return *stop;
    if (MaybeStop stop = FindOpeningLine(reader_, options_.script_file)) return *stop;

    OrStop<std::string> compiler = reader_.ReadScriptLine();
    if (compiler.stopped()) return compiler.stop();
    script_.compiler_line = std::move(*compiler);

    OrStop<std::string> linker = reader_.ReadScriptLine();
    if (linker.stopped()) return linker.stop();
    int position = 1;
    script_.linker_name = NextWord(*linker, position);
    script_.link_options = ExtractText(*linker, position);

    OrStop<std::string> first_section = reader_.ReadScriptLine();
    if (first_section.stopped()) return first_section.stop();
    if (FindKeyword(*first_section, kBeginKey) == 0) {
      return Stop::Fatal("Invalid make script format");
    }
    const std::string source_extension = SectionExtension(*first_section);

    OrStop<bool> end_seen = ReadSources(source_extension);
    if (end_seen.stopped()) return end_seen.stop();
    if (MaybeStop stop = LookUpReference()) return *stop;
    if (*end_seen) return std::move(script_);
    if (MaybeStop stop = ReadObjectsAndLibraries()) return *stop;
    return std::move(script_);
  }

 private:
  // The source section, up to the line that ends it; whether that was the
  // end of the script. The sources are looked up a chunk of lines at a
  // time, side by side where the system can, in script order: what is
  // reported is what looking each one up as its line was read would
  // report, and a stop in the lines comes after the lookups of the lines
  // before it.
  OrStop<bool> ReadSources(const std::string& extension) {
    std::vector<std::string> names;
    for (;;) {
      std::optional<OrStop<bool>> section_end;
      while (!section_end && names.size() < kLookAheadChunk) {
        OrStop<std::string> line = reader_.ReadScriptLine();
        if (line.stopped()) {
          section_end = OrStop<bool>(line.stop());
        } else if (line->empty()) {
          continue;
        } else if (BeginsWith(*line, kEndKey)) {
          section_end = OrStop<bool>(true);
        } else if (BeginsWith(*line, kBeginKey)) {
          script_.object_extension = SectionExtension(*line);
          section_end = OrStop<bool>(false);
        } else {
          int position = 1;
          names.push_back(CompletedName(NextWord(*line, position), extension));
          script_.modules.push_back(SplitSourceEntry(names.back(), ExtractText(*line, position)));
        }
      }
      std::vector<std::string_view> ahead(names.begin(), names.end());
      if (section_end && !section_end->stopped()) {
        // The line that ended the section has given the objects' extension.
        for (SourceModule& module : script_.modules) {
          NameModuleProducts(script_, options_.short_compile_form, module);
        }
        if (products_ahead_) {
          const std::vector<std::string_view> products = products_ahead_(script_, kLookAheadChunk);
          ahead.insert(ahead.end(), products.begin(), products.end());
        }
      }
      if (MaybeStop stop = LookUpSources(names, ahead)) return *stop;
      names.clear();
      if (section_end) return std::move(*section_end);
    }
  }

  // The times of the last modules read, whose names these are; ahead holds
  // them and what the run looks up after them.
  MaybeStop LookUpSources(const std::vector<std::string>& names,
                          std::span<const std::string_view> ahead) {
    lookup_.LookAhead(ahead);
    const std::size_t first = script_.modules.size() - names.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (MaybeStop stop = LookUpListed(names[i], script_.modules[first + i].source_time))
        return stop;
    }
    return std::nullopt;
  }

  // The program is named after the main module; when it is missing, the
  // main module's object stands in for it as the reference.
  MaybeStop LookUpReference() {
    script_.exe_base =
        script_.modules.empty() ? std::string() : CutAtDot(script_.modules.front().source_file);
    script_.exe_file = script_.exe_base + ".EXE";
    OrStop<EntryState> exe = lookup_.LookUpProduct(script_.exe_file);
    if (exe.stopped()) return exe.stop();
    script_.exe_time = *exe;
    if (exe->stamp != 0) {
      script_.reference_time = *exe;
      return std::nullopt;
    }
    OrStop<EntryState> main_object =
        lookup_.LookUpProduct(script_.exe_base + script_.object_extension);
    if (main_object.stopped()) return main_object.stop();
    script_.reference_time = *main_object;
    return std::nullopt;
  }

  // The object section, then the library section; a line that begins with
  // "BEGIN " ends the library section as "END MAKE" does.
  MaybeStop ReadObjectsAndLibraries() {
    std::string extension = script_.object_extension;
    std::vector<ListedFile>* section = &script_.objects;
    for (;;) {
      OrStop<std::string> line = reader_.ReadScriptLine();
      if (line.stopped()) return line.stop();
      if (line->empty()) continue;
      const bool end_seen = BeginsWith(*line, kEndKey);
      if (end_seen || BeginsWith(*line, kBeginKey)) {
        if (section == &script_.libraries || end_seen) return std::nullopt;
        extension = SectionExtension(*line);
        section = &script_.libraries;
        continue;
      }
      // The whole content names the file.
      std::string name = CompletedName(std::move(*line), extension);
      EntryState state;
      if (MaybeStop stop = LookUpListed(name, state)) return stop;
      section->push_back(ListedFile{std::move(name), state});
    }
  }

  // A missing file is reported as it is looked up, and remembered for the
  // end of the reading.
  MaybeStop LookUpListed(const std::string& name, EntryState& state) {
    OrStop<ListedLookup> listed = lookup_.LookUpListed(name);
    if (listed.stopped()) return listed.stop();
    state = listed->state;
    if (listed->reported_missing) script_.reported_missing = true;
    return std::nullopt;
  }

  const Options& options_;
  ScriptReader reader_;
  StampLookup& lookup_;
  const ProductsAhead& products_ahead_;
  Script script_;
};

}  // namespace

SourceModule SplitSourceEntry(const std::string& completed_name, const std::string& rest) {
  SourceModule module;
  // A name of one word stays whole; one that its extension made two splits
  // where the original split it.
  if (!completed_name.empty() && completed_name.find(' ') == std::string::npos) {
    module.source_file = completed_name;
    module.options = Trimmed(rest, " ");
    return module;
  }
  const std::string entry = completed_name + " " + rest;
  int position = 1;
  module.source_file = NextWord(entry, position);
  module.options = Trimmed(ExtractText(entry, position), " ");
  return module;
}

OrStop<Script> ReadScript(const Options& options, Files& files, StampLookup& lookup,
                          const ProductsAhead& products_ahead) {
  return ScriptParser(options, files, lookup, products_ahead).Read();
}

}  // namespace velm
