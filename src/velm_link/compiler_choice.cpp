/*
 * Maps the name the program was started by to a language, and the language and system family to
 * the variable and fallback drivers to look for. The search happens elsewhere; when it fails,
 * NotFoundText retells the same choice in the same order.
 */
#include "velm_link/compiler_choice.h"

#include "base/ascii.h"
#include "velm_link/driver_argv.h"

namespace velm::link {

namespace {

constexpr std::string_view kCxxProgram = "velm-link++";

bool HasFolder(const std::string& name, SystemFamily family) {
  return name.find_first_of(family == SystemFamily::kWindows ? "/\\:" : "/") != std::string::npos;
}

}  // namespace

Language LanguageOf(std::string_view argv0) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
  // kept.
  std::string_view name = argv0.substr(argv0.find_last_of("/\\") + 1);
  constexpr std::string_view kExe = ".exe";
  // The size test also guards the subtraction below, which would wrap for a shorter name. A name
  // that is just ".exe" stays whole.
  if (name.size() > kExe.size() &&
      EqualsIgnoringCase(name.substr(name.size() - kExe.size()), kExe)) {
    name.remove_suffix(kExe.size());
  }
  return EqualsIgnoringCase(name, kCxxProgram) ? Language::kCxx : Language::kC;
}

std::string_view ProgramName(Language language) {
  return language == Language::kCxx ? kCxxProgram : "velm-link";
}

CompilerChoice ChoiceFor(Language language, SystemFamily family) {
  const bool windows = family == SystemFamily::kWindows;
  if (language == Language::kCxx) {
    return {"CXX",
            windows ? std::vector<std::string>{"g++", "c++", "clang++"}
                    : std::vector<std::string>{"c++"},
            "C++"};
  }
  return {"CC",
          windows ? std::vector<std::string>{"gcc", "cc", "clang"} : std::vector<std::string>{"cc"},
          "C"};
}

std::string VariableReference(const std::string& variable, SystemFamily family) {
  return family == SystemFamily::kWindows ? "%" + variable + "%" : "$" + variable;
}

std::string NotFoundText(const CompilerChoice& choice, SystemFamily family,
                         const std::optional<std::string>& value) {
  std::string text = "a " + choice.language + " compiler: tried " +
                     VariableReference(choice.variable, family) + " (";
  const std::vector<std::string> words = CommandWords(value.value_or(""));
  if (!words.empty()) {
    // Words exist only when the value is set, so there is a string to dereference here. It is
    // shown unsplit, with its arguments.
    text += *value + ")";
    return HasFolder(words.front(), family) ? text : text + " on PATH";
  }
  // A variable set to blanks alone also lands here and reads as "empty".
  text += value ? "empty)" : "unset)";
  for (const std::string& driver : choice.drivers) text += ", " + driver;
  return text + " on PATH";
}

}  // namespace velm::link
