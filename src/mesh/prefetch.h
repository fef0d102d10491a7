#pragma once

// Starts loading the cache lines of a record that a loop will reach a few
// iterations later. On meshes whose numbering has no locality every record is
// a cache miss, and requesting several at once lets their loads overlap. A
// hint only: no result depends on whether or when the lines arrive.

// A prefetch the compiler keeps: it treats __builtin_prefetch as free of side
// effects and deletes many of its calls, so x86-64 and ARM64 get the
// instruction itself; elsewhere the builtin at least builds.
inline void PrefetchLine(const void* address) {
#if defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__aarch64__)
  // A bare base register: the offsets of a byte operand need not fit prfm's.
  asm volatile("prfm pldl1keep, [%0]" : : "r"(address));
#else
  __builtin_prefetch(address);
#endif
}

template <typename Record>
void PrefetchRecord(const Record& record) {
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (unsigned offset = 0; offset < sizeof record; offset += 64) PrefetchLine(bytes + offset);
  PrefetchLine(bytes + sizeof record - 1);
}

// How many iterations ahead the loops over the mesh request their records.
constexpr unsigned PrefetchDistance = 8;
