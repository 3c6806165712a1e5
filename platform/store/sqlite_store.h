// The game's saved progress (coins, unlocks, times) in one SQLite file, as a ProgressStore.
//
// An instance owns one file, whose path it is given; the app picks the per-user data folder,
// tests pick a temporary one. There is no global store.
//
// What it does
//  [x] One row per key in the table `progress` (key TEXT PRIMARY KEY, value integer or text).
//      The table is STRICT, so a string "12" stays a string and an int stays an int; a CHECK
//      keeps ints in 32 bits. PRAGMA application_id marks the file as this game's.
//  [x] Statements are prepared once at open. Keys and values are bound as parameters, never
//      put into SQL text, so a key may hold quotes, SQL, any UTF-8 and even NUL bytes.
//  [x] Every completed write survives a crash of the process. Each call is its own
//      transaction, and by the time it returns the commit has been handed to the operating
//      system with write(), so killing the process at any moment leaves the old or the new
//      value, never a broken file. The journal is WAL with synchronous=NORMAL: on top of
//      that, a power cut or kernel crash still leaves a consistent file (it may lose the last
//      few writes), without paying an fsync per write as synchronous=FULL would.
//  [x] Transactions for the writes of one action (a purchase, a claim): all of them are in
//      the file after the commit, or none is, whenever the process dies.
//  [x] No cache: every read is a query, so it sees the latest write, even one made by
//      another store on the same file.
//  [x] At open, creates missing parent folders and the file. A file that is not SQLite,
//      belongs to another program (no or another application_id), has another schema
//      version or table, or fails PRAGMA integrity_check is renamed next to itself as
//      "<name>.damaged-YYYYMMDD-HHMMSS" (local time; its -wal / -journal move with it, byte
//      for byte), one log line says which file, why, and where it went, and the store starts
//      empty in a new file.
//  [x] Run-time failures (disk full, read-only file, I/O error) are logged; a failed write
//      leaves the previous value, a failed read gives 0 or "". Nothing throws.
//  [x] When the file cannot be used at all (its folder cannot be made, the path is a folder,
//      the file is locked, the damaged file cannot be moved), progress is kept in memory for
//      this session, persistent() is false and the log says so. The file is left untouched.
//  [ ] Not thread-safe: one thread (the frame loop) uses an instance.
//  [ ] No migrations: schema version 1 is the only one; a file of another version is set
//      aside like a damaged one.
//  [ ] No salvage: a damaged file is kept aside for a person to look at, not read back.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/services.h"

namespace eng {

class SqliteStore final : public ProgressStore {
 public:
  // Opens or creates the store at `file` as described above. Never throws; check
  // persistent() and set_aside_path() to learn what happened.
  explicit SqliteStore(std::filesystem::path file);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  int32_t get_int(std::string_view key) override;
  void set_int(std::string_view key, int32_t value) override;
  std::string get_string(std::string_view key) override;
  void set_string(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  bool has(std::string_view key) override;
  std::vector<std::string> keys() override;  // byte order of the UTF-8 keys
  // One SQL transaction for the outermost scope: its writes reach the file together at the
  // commit, or not at all (a rollback, a failed commit, a killed process). An inner scope
  // that rolls back undoes the whole action.
  void begin_transaction() override;
  bool commit_transaction() override;
  void rollback_transaction() override;

  const std::filesystem::path& path() const;
  // False when the file could not be used and progress lives in memory until exit.
  bool persistent() const;
  // Where a damaged or foreign file was moved at open; empty when nothing was moved.
  const std::filesystem::path& set_aside_path() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace eng
