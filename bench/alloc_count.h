// Counting of the C++ heap allocations a bench program makes: this header replaces the global
// operator new and delete with ones that count every allocation (C allocations, such as SDL's
// own, are not seen). Each bench program is a single .cpp file, so the header is included once
// per program and the replacement operators are defined once in it; include it from no other
// file.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench {

inline std::size_t g_allocations = 0;

// How many times operator new has run in this program so far.
inline std::size_t allocations() { return g_allocations; }

// Reports `count` allocations as the counter `name`, divided by the iterations of the run.
inline void report_allocations(benchmark::State& state, std::size_t count, const char* name = "allocs/iter") {
  state.counters[name] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kAvgIterations);
}

}  // namespace bench

void* operator new(std::size_t n) {
  ++bench::g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
