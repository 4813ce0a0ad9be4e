#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/parts/helper_threads.h"

namespace velm {

// The names of a look-ahead, and where the lookups have got to in them. The
// lookups come in the order the names were given, some passed over (a
// depfile is not looked up for a module whose source is newer than its
// object), others in between (headers), so each is sought from the name
// after the last one taken, a few names on.
class AheadNames {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // In place of those given before; a name holding a NUL byte is left out,
  // as no lookup examines one.
  void Assign(std::span<const std::string_view> names);
  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // The name closed by a NUL, for a system call.
  const char* CString(std::size_t index) const { return bytes_.data() + starts_[index]; }
  // The position of the name, taken; kNone when it is not among the next
  // few.
  std::size_t Take(std::string_view name);
  void Clear();

 private:
  static constexpr std::size_t kReach = 8;

  std::string_view NameAt(std::size_t index) const;

  std::string bytes_;  // the names end to end, each closed by a NUL
  std::vector<std::size_t> starts_;
  std::size_t next_ = 0;
};

// Lookups done ahead of the run's own, side by side: a no-op run of 10,000
// modules looks up 30,000 names, and one system call after another costs
// more than the rest of the run. Examined is what one lookup found.
template <typename Examined>
class EntriesAhead {
 public:
  // So few names are looked up as fast one by one when they are wanted,
  // and none is looked up for nothing should a command change the disk
  // first.
  static constexpr std::size_t kFewest = 256;
  static bool Worth(std::size_t names) { return names >= kFewest; }

  using Examine = std::function<Examined(const char* name)>;

  // processors: how many the machine has, asked as HelperThreads asks;
  // starter: how a helper thread begins (HelperThreads::Starter).
  explicit EntriesAhead(HelperThreads::ProcessorCounter processors = StandardProcessorCount,
                        HelperThreads::Starter starter = {})
      : helpers_(processors, std::move(starter)) {}

  // Looks every name up now, in place of those looked up before.
  void LookUp(std::span<const std::string_view> names, const Examine& examine) {
    Forget();
    if (!Worth(names.size())) return;
    names_.Assign(names);
    found_.resize(names_.size());
    helpers_.ForEach(names_.size(),
                     [this, &examine](std::size_t i) { found_[i] = examine(names_.CString(i)); });
  }

  // What the lookup of the name found ahead, or nullptr.
  const Examined* Take(std::string_view name) {
    const std::size_t index = names_.Take(name);
    return index == AheadNames::kNone ? nullptr : &found_[index];
  }

  // Something may have changed: nothing found ahead counts any more. The
  // memory is released, not only emptied: a build forgets at its first
  // command.
  void Forget() {
    names_.Clear();
    found_ = std::vector<Examined>();
  }

 private:
  AheadNames names_;
  std::vector<Examined> found_;
  HelperThreads helpers_;
};

}  // namespace velm
