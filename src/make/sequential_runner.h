#pragma once

#include <utility>

#include "core/options.h"
#include "make/compile_runner.h"
#include "platform/commands.h"
#include "platform/console.h"

namespace velm {

// One compile after another, each with velm's own standard streams; a
// failed compile stops the run, and so does Escape between modules.
class SequentialRunner final : public CompileRunner {
 public:
  SequentialRunner(Console& console, Commands& commands, const Options& options,
                   CompileSucceeded succeeded = {})
      : console_(console), commands_(commands), options_(options),
        succeeded_(std::move(succeeded)) {}

  MaybeStop Compile(CompileJob job) override;
  MaybeStop AfterModule() override;
  bool Stopping() const override { return false; }
  MaybeStop Finish() override { return std::nullopt; }

 private:
  Console& console_;
  Commands& commands_;
  const Options& options_;
  CompileSucceeded succeeded_;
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
