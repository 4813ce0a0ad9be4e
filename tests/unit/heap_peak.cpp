/*
 * Counts the bytes held through the global operator new and remembers the highest count, from
 * which a HeapPeak tells how far a step rose above its start. The replaced operators all go
 * through Allocate and Release, which keep the two shared totals. Only one measurement can run at
 * a time, since constructing a HeapPeak resets the peak that any other reads.
 */
#include "unit/heap_peak.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

namespace velm::test_support {

namespace {

std::atomic<std::size_t> held_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

// Each block carries its size in front, so delete knows what it gives back;
// the header keeps the block aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) noexcept {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const std::size_t held = held_bytes.fetch_add(size) + size;
  std::size_t peak = peak_bytes.load();
  // A failed exchange reloads peak, so the loop ends as soon as another thread has stored a peak
  // at least as high as held.
  while (held > peak && !peak_bytes.compare_exchange_weak(peak, held)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void Release(void* pointer) noexcept {
  if (pointer == nullptr) return;
  void* block = static_cast<char*>(pointer) - kHeader;
  // The size in the header is the one asked for, without the header, so this takes off exactly
  // what Allocate added.
  held_bytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* pointer = Allocate(size);
  if (pointer == nullptr) throw std::bad_alloc();
  return pointer;
}

}  // namespace

HeapPeak::HeapPeak() : base_(held_bytes.load()) { peak_bytes.store(base_); }

std::size_t HeapPeak::Bytes() const { return peak_bytes.load() - base_; }

}  // namespace velm::test_support

using velm::test_support::Allocate;
using velm::test_support::AllocateOrThrow;
using velm::test_support::Release;

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* pointer) noexcept { Release(pointer); }
void operator delete[](void* pointer) noexcept { Release(pointer); }
// The size passed in is not needed, as Release reads it from the header.
void operator delete(void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete[](void* pointer, std::size_t) noexcept { Release(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Release(pointer); }
