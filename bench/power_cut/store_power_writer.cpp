// The writer and the checker of the power-cut experiment (bench/power_cut/run.sh).
//
//   store_power_writer write FILE full|normal COUNT INTERVAL_MS
//       writes "w0" = 1, "w1" = 2, ... one write every INTERVAL_MS, as the game writes (a
//       switch, a claim), printing "acked N" once write N has returned; then stays open, as
//       a game that goes on running, until it is killed.
//   store_power_writer check FILE ACKED
//       prints how many of the first ACKED writes the file holds, and how many are lost.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "platform/store/sqlite_store.h"

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "write" && argc == 6) {
    const auto sync = std::string(argv[3]) == "normal" ? eng::SqliteStore::Sync::normal : eng::SqliteStore::Sync::full;
    eng::SqliteStore store(argv[2], sync);
    const int count = std::atoi(argv[4]);
    const auto interval = std::chrono::milliseconds(std::atoi(argv[5]));
    for (int i = 0; i < count; ++i) {
      store.set_int(fmt::format("w{}", i), i + 1);
      std::printf("acked %d\n", i + 1);
      std::fflush(stdout);
      std::this_thread::sleep_for(interval);
    }
    std::printf("done\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (mode == "check" && argc == 4) {
    eng::SqliteStore store(argv[2]);
    const int acked = std::atoi(argv[3]);
    int present = 0;
    for (int i = 0; i < acked; ++i) present += store.get_int(fmt::format("w{}", i)) == i + 1 ? 1 : 0;
    std::printf("%d %d %s\n", present, acked - present, store.set_aside_path().empty() ? "ok" : "set-aside");
    return 0;
  }
  std::fprintf(stderr, "usage: store_power_writer write FILE full|normal COUNT INTERVAL_MS | check FILE ACKED\n");
  return 2;
}
