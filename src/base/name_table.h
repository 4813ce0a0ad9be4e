#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace velm {

/* Records looked up by name: the records in one vector, in no particular
   order, and an open-addressed index of their positions. A table of
   10,000 records is a few allocations, not 10,000 nodes, so filling it from
   a parsed file costs little more than hashing the names. The names are
   views: whoever fills the table keeps their bytes. Names are the same when
   Equal says so, and Hash must agree with it; a test makes every name
   collide. */
template <typename Record, typename Hash = std::hash<std::string_view>,
          typename Equal = std::equal_to<std::string_view>>
class NameTable {
 public:
  struct Entry {
    std::string_view name;
    Record record;
  };

  NameTable() = default;
  // Entries whose names all differ, indexed at once: the index is sized
  // for them and never grows while they are placed.
  explicit NameTable(std::vector<Entry> entries) : entries_(std::move(entries)) {
    Grow(CapacityFor(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const std::uint32_t hash = HashOf(entries_[i].name);
      slots_[SlotFor(entries_[i].name, hash)] = Slot{static_cast<std::uint32_t>(i), hash};
    }
  }

  // Nullptr when the name has no record. A pointer lasts until the next Add.
  const Record* Find(std::string_view name) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = slots_[SlotFor(name, HashOf(name))];
    return slot.entry == kEmpty ? nullptr : &entries_[slot.entry].record;
  }
  Record* Find(std::string_view name) {
    return const_cast<Record*>(static_cast<const NameTable&>(*this).Find(name));
  }

  // The name must have no record yet.
  void Add(std::string_view name, Record record) {
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow(CapacityFor(entries_.size() + 1));
    const std::uint32_t hash = HashOf(name);
    slots_[SlotFor(name, hash)] = Slot{static_cast<std::uint32_t>(entries_.size()), hash};
    entries_.push_back(Entry{name, std::move(record)});
  }

  // Whether the name had a record. The last entry takes the removed one's
  // place, and the slots after the removed one's move back to where a probe
  // finds them without marks of removal.
  bool Remove(std::string_view name) {
    if (slots_.empty()) return false;
    std::size_t hole = SlotFor(name, HashOf(name));
    const std::uint32_t removed = slots_[hole].entry;
    if (removed == kEmpty) return false;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = (hole + 1) & mask; slots_[at].entry != kEmpty; at = (at + 1) & mask) {
      // A slot stays when its home lies cyclically after the hole, up to it.
      const std::size_t home = slots_[at].hash & mask;
      const bool stays = hole < at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (stays) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = Slot{};
    const std::uint32_t last = static_cast<std::uint32_t>(entries_.size() - 1);
    if (removed != last) {
      const Entry& moved = entries_[last];
      slots_[SlotFor(moved.name, HashOf(moved.name))].entry = removed;
      entries_[removed] = std::move(entries_[last]);
    }
    entries_.pop_back();
    return true;
  }

  const std::vector<Entry>& entries() const { return entries_; }

  // The same names with equal records, whatever order they were added in.
  bool operator==(const NameTable& other) const {
    return entries_.size() == other.entries_.size() &&
           std::all_of(entries_.begin(), entries_.end(), [&other](const Entry& entry) {
             const Record* found = other.Find(entry.name);
             return found != nullptr && *found == entry.record;
           });
  }

 private:
  static constexpr std::uint32_t kEmpty = UINT32_MAX;
  // The position of an entry (32 bits: four billion records would be a log
  // of over 50 GB) and the low half of its name's hash, which places it and
  // spares most name comparisons and every rehash.
  struct Slot {
    std::uint32_t entry = kEmpty;
    std::uint32_t hash = 0;
  };

  static std::uint32_t HashOf(std::string_view name) {
    return static_cast<std::uint32_t>(Hash{}(name));
  }

  // The slot that holds the name, or else the empty one where it belongs.
  // The index is at most half full, so the probe always ends.
  std::size_t SlotFor(std::string_view name, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = hash & mask;
    while (slots_[at].entry != kEmpty &&
           (slots_[at].hash != hash || !Equal{}(entries_[slots_[at].entry].name, name))) {
      at = (at + 1) & mask;
    }
    return at;
  }

  // At most half full with that many entries: probes stay short.
  static std::size_t CapacityFor(std::size_t entries) {
    std::size_t capacity = 16;
    while (capacity < entries * 2) capacity *= 2;
    return capacity;
  }

  // Capacity is a power of two.
  void Grow(std::size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    for (const Slot& slot : old) {
      if (slot.entry == kEmpty) continue;
      std::size_t at = slot.hash & (capacity - 1);
      while (slots_[at].entry != kEmpty) at = (at + 1) & (capacity - 1);
      slots_[at] = slot;
    }
  }

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

}  // namespace velm
