#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/programs.h"

namespace velm::link {

// What a program links: velm-link C programs with the C compiler driver,
// velm-link++ C++ programs with the C++ one, which adds the C++ library.
enum class Language { kC, kCxx };

// The language of the program by the name it was started as: the last path
// component of argv[0], without a ".exe", is "velm-link++" for C++, in any
// letter case (as Windows finds it); every other name links C.
Language LanguageOf(std::string_view argv0);

// "velm-link" or "velm-link++": the program's name in its messages.
std::string_view ProgramName(Language language);

// How the compiler driver is chosen: the words of the variable when it
// names one, else the first of the drivers found on PATH.
struct CompilerChoice {
  std::string variable;              // CC, CXX
  std::vector<std::string> drivers;  // tried in this order
  std::string language;              // C, C++
};

// POSIX: $CC, else cc; $CXX, else c++. Windows: %CC%, else gcc, cc, clang;
// %CXX%, else g++, c++, clang++.
CompilerChoice ChoiceFor(Language language, SystemFamily family);

// The variable as the system's shell names it: $CC, %CC%.
std::string VariableReference(const std::string& variable, SystemFamily family);

// What was tried when no driver was found, after "cannot find ":
//   a C compiler: tried $CC (unset), cc on PATH
//   a C compiler: tried %CC% (unset), gcc, cc, clang on PATH
//   a C compiler: tried $CC (ccache gcc) on PATH
//   a C compiler: tried $CC (./mycc)
// "(empty)" stands for a variable that names no word; a program named with
// a folder is not searched on PATH.
std::string NotFoundText(const CompilerChoice& choice, SystemFamily family,
                         const std::optional<std::string>& value);

}  // namespace velm::link
