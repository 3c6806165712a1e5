// Progress store speed: the SQLite store on a temporary file, with the memory store beside it
// for scale. Writes of ints and strings, reads of a present and an absent key, and opening a
// file of N keys (which runs the integrity check).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/temp_dir.h"
#include "bench/timed_vfs.h"
#include "engine/services/memory_store.h"
#include "platform/store/sqlite_store.h"

namespace {
namespace fs = std::filesystem;

constexpr int kKeys = 1000;

std::vector<std::string> make_keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kKeys; ++i) keys.push_back(fmt::format("salon.progress.key{}", i));
  return keys;
}

template <class Store>
std::unique_ptr<Store> make_store(const bench::TempDir& dir) {
  if constexpr (std::is_same_v<Store, eng::SqliteStore>) {
    return std::make_unique<Store>(dir.path / "progress.db");
  } else {
    return std::make_unique<Store>();
  }
}

template <class Store>
void BM_WriteInt(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  auto store = make_store<Store>(dir);
  const auto keys = make_keys();
  int32_t i = 0;  // each lap over the keys writes new values
  for (auto _ : state) {
    store->set_int(keys[i % kKeys], i);
    ++i;
  }
}

template <class Store>
void BM_WriteString(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  auto store = make_store<Store>(dir);
  const auto keys = make_keys();
  // Seven texts, so each write changes the row: SQLite skips writing an unchanged one.
  std::vector<std::string> values;
  for (int s = 0; s < 7; ++s) values.push_back(fmt::format("12/18/2024 8:32:0{} AM", s));
  size_t i = 0;
  for (auto _ : state) {
    store->set_string(keys[i % kKeys], values[i % values.size()]);
    ++i;
  }
}

template <class Store>
void BM_ReadInt(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  auto store = make_store<Store>(dir);
  const auto keys = make_keys();
  for (int i = 0; i < kKeys; ++i) store->set_int(keys[i], i);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int(keys[i++ % kKeys]));
}

template <class Store>
void BM_ReadAbsent(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  auto store = make_store<Store>(dir);
  const auto keys = make_keys();
  for (int i = 0; i < kKeys; ++i) store->set_int(keys[i], i);
  for (auto _ : state) benchmark::DoNotOptimize(store->get_int("salon.progress.never_written"));
}

void BM_OpenSqlite(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  const fs::path file = dir.path / "progress.db";
  {
    eng::SqliteStore store(file);
    for (int64_t i = 0; i < state.range(0); ++i) store.set_string(fmt::format("key{}", i), "a value of some length");
  }
  for (auto _ : state) {
    eng::SqliteStore store(file);
    benchmark::DoNotOptimize(store.get_int("key0"));
  }
}

// The time of each write as the game makes them (one switch, one claim: its own
// transaction), in both sync modes side by side: p50, p99 and the maximum, in microseconds,
// of the whole write, of the disk flushes inside it, and of the rest (the write less its
// flushes: what the store itself costs), with the flushes' share of all the writes' time.
// The world checkpoints at each scene change; here one comes every 100 writes, outside the
// timed writes, as in the game.
void BM_WriteLatency(benchmark::State& state) {
  const auto sync = state.range(0) == 0 ? eng::SqliteStore::Sync::full : eng::SqliteStore::Sync::normal;
  bench::TempDir dir{"salon-store-bench"};
  bench::TimedSyncs timed;
  eng::SqliteStore store(dir.path / "progress.db", sync);
  const auto keys = make_keys();
  std::vector<double> write, flush, rest;
  write.reserve(static_cast<size_t>(state.max_iterations));
  flush.reserve(write.capacity());
  rest.reserve(write.capacity());
  int64_t syncs = 0;  // inside the timed writes
  int32_t i = 0;
  for (auto _ : state) {
    const int64_t flushed = bench::TimedSyncs::sync_ns(), synced = bench::TimedSyncs::syncs();
    const auto start = std::chrono::steady_clock::now();
    store.set_int(keys[static_cast<size_t>(i) % 40], i);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double flush_us = static_cast<double>(bench::TimedSyncs::sync_ns() - flushed) / 1000.0;
    syncs += bench::TimedSyncs::syncs() - synced;
    write.push_back(us);
    flush.push_back(flush_us);
    rest.push_back(us - flush_us);
    if (++i % 100 == 0) {
      state.PauseTiming();
      store.checkpoint();
      state.ResumeTiming();
    }
  }
  state.counters["max_at"] = static_cast<double>(std::max_element(write.begin(), write.end()) - write.begin());
  double total = 0, flushing = 0;
  for (size_t n = 0; n < write.size(); ++n) total += write[n], flushing += flush[n];
  state.counters["flush_share"] = total > 0 ? flushing / total : 0;
  state.counters["syncs_per_write"] = static_cast<double>(syncs) / static_cast<double>(write.size());
  auto report = [&](std::vector<double>& v, const std::string& prefix) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<size_t>(q * v.size()))]; };
    state.counters[prefix + "p50_us"] = at(0.50);
    state.counters[prefix + "p99_us"] = at(0.99);
    state.counters[prefix + "max_us"] = v.back();
  };
  report(write, "");
  report(flush, "flush_");
  report(rest, "rest_");
  state.SetLabel(sync == eng::SqliteStore::Sync::full ? "synchronous=FULL" : "synchronous=NORMAL");
}
BENCHMARK(BM_WriteLatency)->Arg(0)->Arg(1)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The floor under a durable write on this disk: overwriting one 4 KiB page of a file and
// fdatasync()ing it, timed the same way (p50, p99, max in microseconds).
void BM_FdatasyncFloor(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  const std::string path = (dir.path / "floor.bin").string();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
  std::vector<char> page(4096, 'x');
  for (int i = 0; i < 100; ++i)
    if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i) * 4096) < 0) state.SkipWithError("write failed");
  ::fsync(fd);
  std::vector<double> micros;
  int i = 0;
  for (auto _ : state) {
    if (::pwrite(fd, page.data(), page.size(), static_cast<off_t>(i++ % 100) * 4096) < 0) state.SkipWithError("write failed");
    const auto start = std::chrono::steady_clock::now();
    ::fdatasync(fd);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  ::close(fd);
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_FdatasyncFloor)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// One checkpoint after 100 writes, as at a scene change.
void BM_CheckpointAfter100Writes(benchmark::State& state) {
  bench::TempDir dir{"salon-store-bench"};
  eng::SqliteStore store(dir.path / "progress.db");
  const auto keys = make_keys();
  int32_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int n = 0; n < 100; ++n, ++i) store.set_int(keys[static_cast<size_t>(i) % 40], i);
    state.ResumeTiming();
    store.checkpoint();
  }
}
BENCHMARK(BM_CheckpointAfter100Writes)->Iterations(30)->Unit(benchmark::kMicrosecond);

BENCHMARK_TEMPLATE(BM_WriteInt, eng::SqliteStore);
BENCHMARK_TEMPLATE(BM_WriteString, eng::SqliteStore);
BENCHMARK_TEMPLATE(BM_ReadInt, eng::SqliteStore);
BENCHMARK_TEMPLATE(BM_ReadAbsent, eng::SqliteStore);
BENCHMARK_TEMPLATE(BM_WriteInt, eng::MemoryStore);
BENCHMARK_TEMPLATE(BM_WriteString, eng::MemoryStore);
BENCHMARK_TEMPLATE(BM_ReadInt, eng::MemoryStore);
BENCHMARK_TEMPLATE(BM_ReadAbsent, eng::MemoryStore);
BENCHMARK(BM_OpenSqlite)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
