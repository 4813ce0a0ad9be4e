#pragma once

// The cases of a parameterised test, known by their label (a member named
// label, or name): each case's test is named after it, and a failure names
// the case by it instead of dumping the case's bytes.
//
//   INSTANTIATE_TEST_SUITE_P(All, SomeTest, testing::ValuesIn(kCases),
//                            test_support::CaseName());
//
// GoogleTest finds PrintTo by argument-dependent lookup, in the namespace of
// the case, which is a test file's unnamed namespace: the file declares it
// there, beside its cases, with `using test_support::PrintTo;`.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace velm::test_support {

template <typename Case>
concept WithLabel = requires(const Case& c) {
  { c.label } -> std::convertible_to<std::string_view>;
};

template <typename Case>
concept WithName = requires(const Case& c) {
  { c.name } -> std::convertible_to<std::string_view>;
};

template <typename Case>
concept Labelled = WithLabel<Case> || WithName<Case>;

template <Labelled Case>
std::string_view LabelOf(const Case& c) {
  if constexpr (WithLabel<Case>) {
    return c.label;
  } else {
    return c.name;
  }
}

// Names each case's test after the case's label.
struct CaseName {
  template <Labelled Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(LabelOf(info.param));
  }
};

// Prints a case as its label.
template <Labelled Case>
void PrintTo(const Case& c, std::ostream* out) {
  *out << LabelOf(c);
}

}  // namespace velm::test_support
