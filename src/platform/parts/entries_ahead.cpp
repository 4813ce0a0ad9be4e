/*
 * Packs names into one buffer and finds them by a short forward search.
 */
#include "platform/parts/entries_ahead.h"

#include <algorithm>

namespace velm {

void AheadNames::Assign(std::span<const std::string_view> names) {
  Clear();
  for (const std::string_view name : names) {
    if (name.find('\0') != std::string_view::npos) continue;
    starts_.push_back(bytes_.size());
    bytes_ += name;
    bytes_ += '\0';
  }
  // The closing offset ends the last name: "ab" and "c" give 0, 3, 5, so size() is 2.
  starts_.push_back(bytes_.size());
}

std::string_view AheadNames::NameAt(std::size_t index) const {
  return std::string_view(bytes_).substr(starts_[index], starts_[index + 1] - starts_[index] - 1);
}

std::size_t AheadNames::Take(std::string_view name) {
  const std::size_t end = std::min(next_ + kReach, size());
  for (std::size_t i = next_; i < end; ++i) {
    if (NameAt(i) == name) {
      next_ = i + 1;
      return i;
    }
  }
  // A miss leaves next_ alone, so a name looked up in between costs no later match.
  return kNone;
}

void AheadNames::Clear() {
  bytes_ = std::string();
  starts_ = std::vector<std::size_t>();
  next_ = 0;
}

}  // namespace velm
