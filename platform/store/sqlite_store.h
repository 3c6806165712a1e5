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
//  [x] Every completed write is on the disk when the call returns. Each call outside a
//      transaction is its own transaction. The journal is WAL with synchronous=FULL: a
//      commit returns only after the journal has been written and fsync()ed, so
//        - killing the process at any moment leaves the old or the new value, never a
//          broken file, and keeps every write that returned;
//        - a power cut or a kernel crash also keeps every write that returned (as far as the
//          disk honours a flush), and leaves the old or the new value of the one in flight.
//      Sync::normal (benchmarks and the power-cut experiment only) syncs at checkpoints
//      alone: a kill still loses nothing, but a power cut loses every write since the last
//      checkpoint.
//  [x] Writes never wait for a checkpoint: SQLite's own checkpoint after a commit is off. The
//      journal is folded into the file at checkpoint() (the world calls it at each scene
//      change, and between two frames once checkpoint_due() says the journal passed about
//      16 MB in a session that does not change scene), and when the store closes. After
//      folding, checkpoint() also starts the journal again with a commit that changes
//      nothing, so the flushes of a new journal's header are not paid inside a write.
//  [x] Transactions (ProgressStore::begin_transaction, eng::StoreTransaction): BEGIN
//      IMMEDIATE at the outermost scope, so the write lock is taken at the start and the
//      commit cannot fail for a busy reader; inner scopes join it and only the outermost
//      commit writes (and syncs). A write that fails inside a transaction dooms it: later
//      writes of the action are refused and the commit rolls everything back and returns
//      false (logged). A failed COMMIT (full disk, I/O error) rolls back and returns false.
//      An inner scope that rolls back undoes the whole action: what it wrote so far at once,
//      and the outer scopes' later writes when they end; their commit returns false (the
//      memory store does the same).
//  [x] No cache: every read is a query, so it sees the latest write, even one made by
//      another store on the same file.
//  [x] At open, creates missing parent folders and the file. A file that is not SQLite,
//      belongs to another program (no or another application_id), has another schema
//      version or table, or fails PRAGMA integrity_check is renamed next to itself as
//      "<name>.damaged-YYYYMMDD-HHMMSS" (local time; its -wal / -journal move first, then the
//      file, byte for byte, so a crash in between never leaves the file's latest commits
//      where the next start could drop them), one log line says which file, why, and where
//      it went, and the store starts empty in a new file.
//  [x] A -wal or -journal whose file is missing (a move cut short, a file deleted by hand)
//      is never discarded: it is set aside as "<name>.orphan-YYYYMMDD-HHMMSS-wal" with a log
//      line before the new file is made.
//  [x] Run-time failures (disk full, read-only file, I/O error) are logged; a failed write
//      leaves the previous value, a failed read gives 0 or "". Nothing throws.
//  [x] When the file cannot be used at all (its folder cannot be made, the path is a folder,
//      the file is locked, the damaged file cannot be moved), progress is kept in memory for
//      this session, persistent() is false and the log says so. The file is left untouched.
//      When the file is there and readable but cannot be written (a read-only folder or
//      disk, a full disk at start), the session plays on a copy of it in memory
//      (read_only_copy() is true): the saved progress shows, and the log says that changes
//      will not be kept.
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
  // When a commit reaches the disk: full (the game), normal (only at checkpoints; for
  // measurements).
  enum class Sync { full, normal };

  // Opens or creates the store at `file` as described above. Never throws; check
  // persistent() and set_aside_path() to learn what happened.
  explicit SqliteStore(std::filesystem::path file, Sync sync = Sync::full);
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
  void begin_transaction() override;
  bool commit_transaction() override;
  void rollback_transaction() override;
  // Folds the journal into the file (nothing happens inside a transaction) and starts it
  // again, paying the new journal's first flushes here rather than in the next write.
  void checkpoint() override;
  // True once the journal has passed about 16 MB since the last checkpoint.
  bool checkpoint_due() override;

  const std::filesystem::path& path() const;
  // False when the file could not be used and progress lives in memory until exit.
  bool persistent() const;
  // True when the file could only be read: the session plays on a copy of it in memory.
  bool read_only_copy() const;
  // Where a damaged or foreign file was moved at open; empty when nothing was moved.
  const std::filesystem::path& set_aside_path() const;
  // Where companions without their file were moved at open; empty when there were none.
  const std::filesystem::path& orphans_path() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace eng
