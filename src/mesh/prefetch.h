#pragma once

// Starts loading the cache lines of a record that a loop will reach a few
// iterations later. On meshes whose numbering has no locality every record is
// a cache miss, and requesting several at once lets their loads overlap.

// A prefetch the compiler keeps: it treats __builtin_prefetch as free of side
// effects and deletes a call to a function that does nothing else.
inline void PrefetchLine(const void* address) {
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
}

template <typename Record>
void PrefetchRecord(const Record& record) {
  const auto* bytes = reinterpret_cast<const char*>(&record);
  for (unsigned offset = 0; offset < sizeof record; offset += 64) PrefetchLine(bytes + offset);
  PrefetchLine(bytes + sizeof record - 1);
}

// How many iterations ahead the loops over the mesh request their records.
constexpr unsigned PrefetchDistance = 8;
