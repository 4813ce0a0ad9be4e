#pragma once

#include <functional>
#include <string>

#include "core/stop.h"
#include "make/compile_job.h"

namespace velm {

// Told of every compile that succeeded, once it has: the run remembers the
// command that built each object.
using CompileSucceeded = std::function<void(const CompileJob& job)>;

// How the module loop carries the compiles out: one after another, several
// at once, or not at all (a dry run). The loop decides every module in
// script order and hands each compile to the runner.
class CompileRunner {
 public:
  virtual ~CompileRunner() = default;

  // Before a module is decided: a compile of its object that still runs
  // has finished, as in a run of one compile after another. Nothing runs
  // meanwhile in the runners that compile one module at a time.
  virtual void AwaitObject(const std::string& object_file) { static_cast<void>(object_file); }
  virtual MaybeStop Compile(CompileJob job) = 0;
  // After each module's decision, compiled or not.
  virtual MaybeStop AfterModule() = 0;
  // Whether the modules left are to be decided at all.
  virtual bool Stopping() const = 0;
  // Once no module is left to decide: every compile has finished.
  virtual MaybeStop Finish() = 0;
};

}  // namespace velm
