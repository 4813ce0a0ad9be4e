#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/options.h"
#include "make/compile_runner.h"
#include "make/run_trace.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// One compile after another, each with velm's own standard streams, its
// block printed as it runs; a failed compile stops the run, and so do
// Escape between modules and Ctrl-C. With /K a failed compile stops
// nothing: the run goes on, and stops after the last module with the
// message of the first failure.
class SequentialRunner final : public CompileRunner {
 public:
  SequentialRunner(Console& console, Commands& commands, RunTrace& trace, const Options& options,
                   CompileSucceeded succeeded = {})
      : console_(console), commands_(commands), trace_(trace), options_(options),
        succeeded_(std::move(succeeded)) {}

  MaybeStop Compile(CompileJob job) override;
  MaybeStop AfterModule() override;
  bool Stopping() const override { return false; }
  MaybeStop Finish() override;

 private:
  // The stop that the first failure, else this message, ends the run with.
  Stop StopWith(std::string_view message) const;

  Console& console_;
  Commands& commands_;
  RunTrace& trace_;
  const Options& options_;
  CompileSucceeded succeeded_;
  // What the first failed compile stops the run with, under /K.
  std::optional<std::string> first_failure_;
};

// A dry run: each block as a real run would show it, and nothing run. It
// runs nothing that a key would have to stop.
class DryRunner final : public CompileRunner {
 public:
  DryRunner(Console& console, const Options& options) : console_(console), options_(options) {}

  MaybeStop Compile(CompileJob job) override;
  MaybeStop AfterModule() override { return std::nullopt; }
  bool Stopping() const override { return false; }
  MaybeStop Finish() override { return std::nullopt; }

 private:
  Console& console_;
  const Options& options_;
};

}  // namespace velm
