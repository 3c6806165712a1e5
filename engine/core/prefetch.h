// Hints that ask the processor to bring a cache line in ahead of use, for loops that walk
// pointers memory cannot serve in time (a step over tens of thousands of scattered nodes).
// Only hints: they never fault, on a null or stale pointer either, and compile to nothing
// where the compiler has no such builtin.
#pragma once

namespace eng {

#if defined(__GNUC__) || defined(__clang__)
// Always inlined: a call to a function that only prefetches counts as doing nothing, and the
// compiler would drop it.
[[gnu::always_inline]] inline void prefetch_read(const void* p) { __builtin_prefetch(p, 0, 3); }
[[gnu::always_inline]] inline void prefetch_write(const void* p) { __builtin_prefetch(p, 1, 3); }
#else
inline void prefetch_read(const void*) {}
inline void prefetch_write(const void*) {}
#endif

}  // namespace eng
