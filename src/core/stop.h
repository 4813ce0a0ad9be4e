#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace velm {

// How a run ends before its completion report (always a failure), and what
// it shows then. A stage that cannot go on gives one back; only the main
// flow ends the run.
struct Stop {
  enum class Kind {
    kFatal,         // message + ".  Make terminated." as a status line
    kLineError,     // "Make error in line " and the number, as plain output
    kMissingFiles,  // the bell: every missing file has been named already
    kSilent,        // nothing more is shown
  };
  Kind kind = Kind::kSilent;
  std::string message;  // kFatal
  int line_number = 0;  // kLineError

  static Stop Fatal(std::string message) { return {Kind::kFatal, std::move(message), 0}; }
  static Stop LineError(int line_number) { return {Kind::kLineError, {}, line_number}; }
  static Stop MissingFiles() { return {Kind::kMissingFiles, {}, 0}; }
  static Stop Silent() { return {Kind::kSilent, {}, 0}; }
};

// A stage's value, or the stop that took its place.
template <typename T>
class OrStop {
 public:
  OrStop(T value) : result_(std::move(value)) {}
  OrStop(Stop stop) : result_(std::move(stop)) {}

  bool stopped() const { return std::holds_alternative<Stop>(result_); }
  const Stop& stop() const { return std::get<Stop>(result_); }
  T& value() { return std::get<T>(result_); }
  const T& value() const { return std::get<T>(result_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

 private:
  std::variant<T, Stop> result_;
};

// A step that gives nothing but may stop: empty when it went on.
using MaybeStop = std::optional<Stop>;

}  // namespace velm
