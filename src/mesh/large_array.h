#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <vector>

// Allocates big blocks straight from the system with transparent huge pages
// requested: a mesh of a million hexahedra touches about a gigabyte, and with
// 4 KiB pages the kernel spends a large share of the run on page faults.
// Small blocks come from the ordinary heap. A block's size alone says where it
// came from, so the allocator holds no state and any copy frees any block.
template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr size_t MinimumBytes = size_t{1} << 21;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < MinimumBytes) return static_cast<T*>(::operator new(bytes));
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    ::madvise(block, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(block);
  }

  void deallocate(T* block, size_t count) {
    const size_t bytes = count * sizeof(T);
    if (bytes < MinimumBytes) ::operator delete(block);
    else ::munmap(block, bytes);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// A dynamic array for arrays that can reach the size of the mesh.
template <typename T>
using LargeArray = std::vector<T, HugePageAllocator<T>>;
