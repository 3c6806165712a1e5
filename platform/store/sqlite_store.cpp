// SQLite progress store: opening (with the damaged-file check), then one prepared statement
// per operation.
//
// Sections: schema and statements, connection helpers, inspecting a file at open, moving a
// damaged file aside, the store.
#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <cctype>
#include <ctime>
#include <cstdlib>
#include <system_error>
#include <utility>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace eng {
namespace fs = std::filesystem;

namespace {

// ---- schema and statements -------------------------------------------------------------

constexpr int32_t kApplicationId = 0x53616C6E;  // "Saln"
constexpr int kSchemaVersion = 1;

// One transaction, so a crash while the file is first made leaves it blank, never half-made.
// Filled in with the application id and the schema version.
constexpr const char* kCreateSchema = R"sql(
BEGIN IMMEDIATE;
PRAGMA application_id = {};
PRAGMA user_version = {};
CREATE TABLE progress (
  key   TEXT NOT NULL PRIMARY KEY,
  value ANY  NOT NULL CHECK (typeof(value) = 'text' OR
                             (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647))
) STRICT, WITHOUT ROWID;
COMMIT;
)sql";

constexpr const char* kGetSql = "SELECT value FROM progress WHERE key = ?1";
constexpr const char* kPutSql =
    "INSERT INTO progress (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kRemoveSql = "DELETE FROM progress WHERE key = ?1";
constexpr const char* kKeysSql = "SELECT key FROM progress ORDER BY key";
// Rewrites the schema version with its own value: a commit that changes nothing.
const std::string kRestartJournal = fmt::format("PRAGMA user_version = {}", kSchemaVersion);

// ---- connection helpers ----------------------------------------------------------------

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// What an attempt to open a file came to.
enum class Verdict {
  ok,        // ready
  damaged,   // not ours or broken: move it aside and start again
  unusable,  // cannot be used now (no folder, locked, I/O): leave it alone
};

struct Failure {
  Verdict verdict = Verdict::ok;
  std::string reason;
};

// Damage is what SQLite says about the bytes; anything else is about reaching them.
Failure failure_from(int rc, sqlite3* db, std::string_view doing) {
  const int primary = rc & 0xff;
  const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
    return {Verdict::damaged,
            fmt::format("it is damaged or not an SQLite database ({} while {}, code {})", message, doing, rc)};
  }
  return {Verdict::unusable, fmt::format("{}: {} (code {})", doing, message, rc)};
}

// Runs a statement giving one row, e.g. a pragma, and hands the row to `read`.
template <class Read>
int query_row(sqlite3* db, const char* sql, Read read) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Stmt stmt(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
  read(stmt.get());
  return SQLITE_OK;
}

// The integer of a one-row statement.
int query_int(sqlite3* db, const char* sql, int64_t& out) {
  return query_row(db, sql, [&](sqlite3_stmt* row) { out = sqlite3_column_int64(row, 0); });
}

// The text of a one-row statement.
int query_text(sqlite3* db, const char* sql, std::string& out) {
  return query_row(db, sql, [&](sqlite3_stmt* row) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    out = text ? text : "";
  });
}

// A string_view may carry a null data pointer, which SQLite would store as NULL, not "".
int bind_text(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

std::string column_string(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, sqlite3_column_bytes(stmt, column)) : std::string();
}

// One use of a kept statement: reset and unbound when it ends, so a finished read holds no
// lock and no pointer into the caller's strings.
class StmtUse {
 public:
  explicit StmtUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StmtUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StmtUse(const StmtUse&) = delete;
  StmtUse& operator=(const StmtUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// ---- inspecting a file at open ---------------------------------------------------------

// Blank: a new or empty file, or one a crash left before the schema was made. Holds nothing.
enum class Content { blank, ours };

// Reads the header and schema of an existing file without writing to it.
Failure inspect(sqlite3* db, Content& content) {
  int64_t app_id = 0, version = 0, objects = 0;
  if (int rc = query_int(db, "SELECT count(*) FROM sqlite_schema", objects); rc != SQLITE_OK)
    return failure_from(rc, db, "reading its schema");
  if (int rc = query_int(db, "PRAGMA application_id", app_id); rc != SQLITE_OK)
    return failure_from(rc, db, "reading its application id");
  if (int rc = query_int(db, "PRAGMA user_version", version); rc != SQLITE_OK)
    return failure_from(rc, db, "reading its schema version");

  if (app_id == 0 && objects == 0) {
    content = Content::blank;
    return {};
  }
  if (app_id != kApplicationId) {
    return {Verdict::damaged,
            app_id == 0 ? std::string("it is an SQLite database of another program (no application id)")
                        : fmt::format("it is an SQLite database of another program (application id {:#010x})",
                                      static_cast<uint32_t>(app_id))};
  }
  if (version != kSchemaVersion) {
    return {Verdict::damaged,
            fmt::format("its schema version is {}, this game reads {}", version, kSchemaVersion)};
  }
  std::string check;
  if (int rc = query_text(db, "PRAGMA integrity_check(1)", check); rc != SQLITE_OK)
    return failure_from(rc, db, "checking its integrity");
  if (check != "ok") return {Verdict::damaged, fmt::format("integrity check failed: {}", check)};
  content = Content::ours;
  return {};
}

// ---- moving a damaged file aside -------------------------------------------------------

// SQLite keeps a file's latest commits in "-wal" and an unfinished one in "-journal": they
// belong to the file and move with it. "-shm" is only an index, rebuilt from the -wal.
constexpr const char* kCompanions[] = {"-wal", "-journal"};

fs::path with_suffix(const fs::path& file, std::string_view suffix) {
  return fs::path(file.native() + std::string(suffix));
}

// A name that cannot even be looked at counts as free: the rename then says what is wrong.
bool taken(const fs::path& candidate) {
  std::error_code ec;
  if (fs::exists(candidate, ec)) return true;
  for (const char* companion : kCompanions)
    if (fs::exists(with_suffix(candidate, companion), ec)) return true;
  return false;
}

// "<name>.<why>-YYYYMMDD-HHMMSS", with "-2", "-3"... when that second is taken.
fs::path aside_name(const fs::path& file, std::string_view why) {
  const std::string stamp = fmt::format(".{}-{:%Y%m%d-%H%M%S}", why, fmt::localtime(std::time(nullptr)));
  fs::path candidate = with_suffix(file, stamp);
  for (int n = 2; taken(candidate); ++n) candidate = with_suffix(file, fmt::format("{}-{}", stamp, n));
  return candidate;
}

// Renames the companions, then the file; returns where it went, or empty (with `error`).
// Companions first: a crash in between leaves the file's latest commits set aside rather
// than beside a file that no longer holds them. A file that will not move takes its
// companions back.
fs::path move_aside(const fs::path& file, std::string& error) {
  const fs::path aside = aside_name(file, "damaged");
  std::error_code ec;
  std::vector<std::pair<fs::path, fs::path>> moved;
  for (const char* companion : kCompanions) {
    const fs::path from = with_suffix(file, companion), to = with_suffix(aside, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, to, ec);
    if (ec) {
      error = fmt::format("cannot move {}: {}", from.string(), ec.message());
      for (auto& [back, there] : moved) fs::rename(there, back, ec);
      return {};
    }
    moved.emplace_back(from, to);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    error = ec.message();
    std::error_code back_ec;
    for (auto& [back, there] : moved) fs::rename(there, back, back_ec);
    return {};
  }
  fs::remove(with_suffix(file, "-shm"), ec);
  return aside;
}

// A -wal or -journal without its file holds commits that SQLite would drop when it makes a
// new file there: set them aside under one name. Returns that name, or empty.
fs::path set_orphans_aside(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(file, ec))) return {};
  bool any = false;
  for (const char* companion : kCompanions) any = any || fs::exists(with_suffix(file, companion), ec);
  if (!any) return {};
  const fs::path aside = aside_name(file, "orphan");
  bool moved = false;
  for (const char* companion : kCompanions) {
    const fs::path from = with_suffix(file, companion);
    if (!fs::exists(from, ec)) continue;
    fs::rename(from, with_suffix(aside, companion), ec);
    if (ec) {
      spdlog::error("progress store {}: {} has no file beside it and cannot be moved aside: {}", file.string(),
                    from.string(), ec.message());
    } else {
      spdlog::error("progress store {}: found {} without the file itself; moved it aside to {} (nothing is "
                    "discarded)",
                    file.string(), from.string(), with_suffix(aside, companion).string());
      moved = true;
    }
  }
  fs::remove(with_suffix(file, "-shm"), ec);
  return moved ? aside : fs::path();
}

// A path as an SQLite URI ("file:" and every byte but unreserved ones and '/' escaped).
std::string file_uri(const fs::path& file, std::string_view query) {
  std::string out = "file:";
  for (const unsigned char c : file.native()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  if (!query.empty()) out += fmt::format("?{}", query);
  return out;
}

}  // namespace

// ---- the store -------------------------------------------------------------------------

struct SqliteStore::State {
  fs::path file;
  fs::path set_aside, orphans;
  Sync sync = Sync::full;
  bool persistent = false;
  bool read_only_copy = false;
  bool wal = false;
  // Transactions: how deep the scopes are; whether the action will end undone (an inner
  // scope rolled back, or a write failed); whether a write failed (later ones are refused,
  // since SQLite may have ended the transaction itself).
  int depth = 0;
  bool doomed = false;
  bool journal_full = false;  // the journal passed its limit: fold it at the next checkpoint
  bool failed = false;
  // Declared before the statements, so it is closed after they are finalized.
  Db db;
  Stmt get, put, remove, keys;

  // copy_from: a database whose content the new (memory) one starts with.
  Failure attach(const std::string& target, bool in_memory, sqlite3* copy_from = nullptr);
  Failure configure();
  Failure prepare();
  Failure copy_into_memory();
  void detach();
  void open();

  bool ready() const { return db != nullptr; }
  bool in_transaction() const { return db && sqlite3_get_autocommit(db.get()) == 0; }
  void log_failure(std::string_view what) const {
    spdlog::error("progress store {}: could not {}: {}", file.string(), what, sqlite3_errmsg(db.get()));
  }
  int exec(const char* sql) { return sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr); }
  // Starts the outermost transaction; a failure dooms the action.
  void begin_now() {
    if (exec("BEGIN IMMEDIATE") != SQLITE_OK) {
      log_failure("start a transaction; the writes of this action will not be saved");
      doomed = failed = true;
    }
  }

  // Looks `key` up; `read` turns the value column into the result when there is a row.
  template <class T, class Read>
  T lookup(std::string_view key, T absent, Read read) {
    if (!ready()) return absent;
    StmtUse use(get.get());
    bind_text(get.get(), 1, key);
    const int rc = sqlite3_step(get.get());
    if (rc == SQLITE_ROW) return read(get.get());
    if (rc != SQLITE_DONE) log_failure(fmt::format("read {:?}", key));
    return absent;
  }

  // Runs a write about `key`; `bind` binds whatever else it needs. `doing` names it in the log.
  template <class Bind>
  void change(Stmt& stmt, std::string_view doing, std::string_view key, Bind bind) {
    if (!ready()) return;
    if (depth > 0 && failed) {
      spdlog::error("progress store {}: did not {} {:?}: an earlier step of this action failed", file.string(), doing,
                    key);
      return;
    }
    StmtUse use(stmt.get());
    bind_text(stmt.get(), 1, key);
    bind(stmt.get());
    if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
      log_failure(fmt::format("{} {:?}", doing, key));
      if (depth > 0) doomed = failed = true;  // half an action must not be committed
    } else if (depth > 0 && !in_transaction()) {
      doomed = failed = true;  // SQLite gave the transaction up on its own
    }
  }
};

namespace {
// Once the journal passes this many pages (about 16 MB), a session that does not change scene
// has it folded between two frames (checkpoint_due()), so it cannot grow without end.
constexpr int kJournalPagesLimit = 4000;

// Called after each commit: never folds the journal here, inside the write that grew it.
int journal_grew(void* due, sqlite3* /*db*/, const char* /*name*/, int pages) {
  if (pages >= kJournalPagesLimit) *static_cast<bool*>(due) = true;
  return SQLITE_OK;
}
}  // namespace

// Opens `target` and makes it ready for use, or closes it again and says why not.
Failure SqliteStore::State::attach(const std::string& target, bool in_memory, sqlite3* copy_from) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(target.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
  db.reset(raw);  // a failed open still gives a handle to close
  if (rc != SQLITE_OK) {
    Failure failure = failure_from(rc, db.get(), "opening it");
    detach();
    return failure;
  }
  // SQLite opens a write-protected file for reading only, and every later write would fail:
  // such a file is played on a copy in memory instead, like one in a read-only folder.
  if (!in_memory && sqlite3_db_readonly(db.get(), "main") == 1) {
    detach();
    return {Verdict::unusable, "the file is write-protected"};
  }
  sqlite3_busy_timeout(db.get(), 2000);
  // Until the file is accepted, closing it must not fold a foreign -wal into it.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  Content content = Content::blank;
  Failure failure = in_memory ? Failure{} : inspect(db.get(), content);
  if (copy_from && failure.verdict == Verdict::ok) {
    sqlite3_backup* backup = sqlite3_backup_init(db.get(), "main", copy_from, "main");
    int rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(db.get());
    if (backup) rc = rc == SQLITE_DONE ? sqlite3_backup_finish(backup) : (sqlite3_backup_finish(backup), rc);
    if (rc != SQLITE_OK) failure = failure_from(rc, db.get(), "copying it into memory");
    content = Content::ours;
  }
  if (failure.verdict == Verdict::ok) failure = configure();
  if (failure.verdict == Verdict::ok && content == Content::blank) {
    const std::string create = fmt::format(kCreateSchema, kApplicationId, kSchemaVersion);
    if (int rc = sqlite3_exec(db.get(), create.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK) {
      failure = failure_from(rc, db.get(), "creating its table");
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      // Another copy of the game opening the same new file may have made it in between: a
      // file that is ours now is used as it is.
      Content now = Content::blank;
      if (inspect(db.get(), now).verdict == Verdict::ok && now == Content::ours) failure = {};
    }
  }
  if (failure.verdict == Verdict::ok) failure = prepare();
  if (failure.verdict != Verdict::ok) {
    detach();
    return failure;
  }
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return {};
}

// WAL + synchronous=FULL, checkpoints only when asked: see the header for what survives.
Failure SqliteStore::State::configure() {
  std::string mode;
  // Changing the journal does not wait on the busy timeout: another copy of the game opening
  // the file at the same moment holds it for a few milliseconds, so it is asked again.
  int rc = query_text(db.get(), "PRAGMA journal_mode = WAL", mode);
  for (int tries = 0; (rc & 0xff) == SQLITE_BUSY && tries < 200; ++tries) {
    sqlite3_sleep(10);
    rc = query_text(db.get(), "PRAGMA journal_mode = WAL", mode);
  }
  if (rc != SQLITE_OK) return failure_from(rc, db.get(), "choosing its journal");
  wal = mode == "wal";
  if (!wal && mode != "memory") {
    spdlog::warn("progress store {}: the file system gives no WAL journal ({}); every write will be synced",
                 file.string(), mode);
  }
  const char* level = sync == Sync::normal && wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL";
  if (int rc = exec(level); rc != SQLITE_OK) return failure_from(rc, db.get(), "choosing its sync mode");
  // No checkpoint inside a write: checkpoint() at scene changes, or the journal_grew net.
  // The journal file is kept and written again from its start after each checkpoint (a sync
  // of a file that does not grow is far cheaper), cut back to 4 MB if it grew past that.
  sqlite3_wal_hook(db.get(), journal_grew, &journal_full);
  exec("PRAGMA journal_size_limit = 4194304");
  return {};
}

// The table is there once the statements compile; a file of ours without it is damaged.
Failure SqliteStore::State::prepare() {
  const std::pair<Stmt*, const char*> statements[] = {
      {&get, kGetSql}, {&put, kPutSql}, {&remove, kRemoveSql}, {&keys, kKeysSql}};
  for (const auto& [stmt, sql] : statements) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    stmt->reset(raw);
    if (rc != SQLITE_OK) {
      Failure failure = failure_from(rc, db.get(), "reading its progress table");
      if ((rc & 0xff) == SQLITE_ERROR) failure.verdict = Verdict::damaged;  // no such table or column
      return failure;
    }
  }
  return {};
}

void SqliteStore::State::detach() {
  depth = 0;
  doomed = failed = false;
  get.reset();
  put.reset();
  remove.reset();
  keys.reset();
  db.reset();
}

// For a file that can be read but not written: a copy of its progress in memory. A file
// without journal content is read as it stands (immutable: no lock or index file needed in a
// read-only folder); one with a -wal is copied with it to a temporary folder first, so that
// its latest commits are read too. The file itself is never changed.
Failure SqliteStore::State::copy_into_memory() {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return {Verdict::unusable, "there is no file to read"};
  const fs::path wal_file = with_suffix(file, "-wal");
  const bool journal = fs::exists(wal_file, ec) && fs::file_size(wal_file, ec) > 0;
  fs::path scratch;
  std::string source;
  if (!journal) {
    source = file_uri(file, "immutable=1");
  } else {
    std::string pattern = (fs::temp_directory_path(ec) / "salon-store-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {Verdict::unusable, "no temporary folder to read its journal in"};
    scratch = pattern;
    fs::copy_file(file, scratch / "progress.db", ec);
    if (!ec) fs::copy_file(wal_file, scratch / "progress.db-wal", ec);
    if (ec) {
      fs::remove_all(scratch, ec);
      return {Verdict::unusable, fmt::format("cannot copy it to read its journal: {}", ec.message())};
    }
    source = file_uri(scratch / "progress.db", "");
  }
  sqlite3* raw = nullptr;
  const int flags = (journal ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(source.c_str(), &raw, flags, nullptr);
  Db from(raw);
  Failure failure;
  Content content = Content::blank;
  if (rc != SQLITE_OK) failure = failure_from(rc, from.get(), "reading it");
  else failure = inspect(from.get(), content);
  if (failure.verdict == Verdict::ok && content != Content::ours)
    failure = {Verdict::unusable, "it holds no progress yet"};
  if (failure.verdict == Verdict::ok) failure = attach(":memory:", true, from.get());
  from.reset();
  if (!scratch.empty()) fs::remove_all(scratch, ec);
  return failure;
}

void SqliteStore::State::open() {
  const std::string where = file.string();
  Failure failure;
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    failure = {Verdict::unusable, fmt::format("cannot make its folder: {}", ec.message())};
  } else {
    orphans = set_orphans_aside(file);
    failure = attach(where, false);
  }

  if (failure.verdict == Verdict::damaged) {
    std::string error;
    set_aside = move_aside(file, error);
    if (set_aside.empty()) {
      failure = {Verdict::unusable,
                 fmt::format("{}, and it cannot be moved aside: {}", failure.reason, error)};
    } else {
      spdlog::error("progress store {}: {}; moved it aside to {} and starting with an empty store", where,
                    failure.reason, set_aside.string());
      failure = attach(where, false);
      if (failure.verdict != Verdict::ok) failure.reason = "after moving it aside, " + failure.reason;
    }
  }

  if (failure.verdict == Verdict::ok) {
    persistent = true;
    return;
  }
  if (set_aside.empty()) {
    if (Failure copy = copy_into_memory(); copy.verdict == Verdict::ok) {
      read_only_copy = true;
      spdlog::error("progress store {}: it cannot be written ({}); playing on a copy of its saved progress in "
                    "memory: changes will not be kept",
                    where, failure.reason);
      return;
    }
  }
  spdlog::error("progress store {}: {}; this session's progress is kept in memory only and will not be saved",
                where, failure.reason);
  if (Failure memory = attach(":memory:", true); memory.verdict != Verdict::ok)
    spdlog::error("progress store {}: no store in memory either: {}; progress is not kept", where, memory.reason);
}

SqliteStore::SqliteStore(fs::path file, Sync sync) : state_(std::make_unique<State>()) {
  state_->file = std::move(file);
  state_->sync = sync;
  state_->open();
}

SqliteStore::~SqliteStore() = default;

int32_t SqliteStore::get_int(std::string_view key) {
  return state_->lookup<int32_t>(key, 0, [](sqlite3_stmt* stmt) {
    return sqlite3_column_type(stmt, 0) == SQLITE_INTEGER ? sqlite3_column_int(stmt, 0) : 0;
  });
}

std::string SqliteStore::get_string(std::string_view key) {
  return state_->lookup<std::string>(key, {}, [](sqlite3_stmt* stmt) {
    return sqlite3_column_type(stmt, 0) == SQLITE_TEXT ? column_string(stmt, 0) : std::string();
  });
}

bool SqliteStore::has(std::string_view key) {
  return state_->lookup<bool>(key, false, [](sqlite3_stmt*) { return true; });
}

void SqliteStore::set_int(std::string_view key, int32_t value) {
  state_->change(state_->put, "save", key, [value](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, value); });
}

void SqliteStore::set_string(std::string_view key, std::string_view value) {
  state_->change(state_->put, "save", key, [value](sqlite3_stmt* stmt) { bind_text(stmt, 2, value); });
}

void SqliteStore::remove(std::string_view key) {
  state_->change(state_->remove, "remove", key, [](sqlite3_stmt*) {});
}

std::vector<std::string> SqliteStore::keys() {
  std::vector<std::string> out;
  if (!state_->ready()) return out;
  StmtUse use(state_->keys.get());
  int rc;
  while ((rc = sqlite3_step(state_->keys.get())) == SQLITE_ROW) out.push_back(column_string(state_->keys.get(), 0));
  if (rc != SQLITE_DONE) state_->log_failure("list the keys");
  return out;
}

const fs::path& SqliteStore::path() const { return state_->file; }
bool SqliteStore::persistent() const { return state_->persistent; }
const fs::path& SqliteStore::set_aside_path() const { return state_->set_aside; }
const fs::path& SqliteStore::orphans_path() const { return state_->orphans; }
bool SqliteStore::read_only_copy() const { return state_->read_only_copy; }

// ---- transactions and checkpoints ----------------------------------------------------------

void SqliteStore::begin_transaction() {
  State& s = *state_;
  if (s.depth++ > 0) return;  // an inner scope joins the action
  s.doomed = s.failed = false;
  if (s.ready()) s.begin_now();
}

bool SqliteStore::commit_transaction() {
  State& s = *state_;
  if (s.depth == 0) {
    spdlog::error("progress store {}: a commit without a transaction", s.file.string());
    return false;
  }
  if (--s.depth > 0) return !s.doomed;  // the outermost commit writes
  if (!s.ready()) return !std::exchange(s.doomed, false);
  if (s.doomed) {
    if (s.in_transaction()) s.exec("ROLLBACK");
    spdlog::error("progress store {}: {}; nothing of the action was saved", s.file.string(),
                  s.failed ? "a write of it failed" : "a part of it was rolled back");
    s.doomed = s.failed = false;
    return false;
  }
  if (s.exec("COMMIT") != SQLITE_OK) {
    s.log_failure("save an action; nothing of it was saved");
    if (s.in_transaction()) s.exec("ROLLBACK");
    return false;
  }
  return true;
}

void SqliteStore::rollback_transaction() {
  State& s = *state_;
  if (s.depth == 0) return;
  --s.depth;
  if (!s.ready()) return;
  if (s.in_transaction()) s.exec("ROLLBACK");
  if (s.depth > 0) {
    // An inner scope gave up: what the action wrote is undone now, and the outer scopes end
    // undone too. Their later writes go into a fresh transaction that their end rolls back.
    s.doomed = true;
    if (!s.failed) s.begin_now();
  } else {
    s.doomed = s.failed = false;
  }
}

void SqliteStore::checkpoint() {
  State& s = *state_;
  if (!s.ready() || !s.wal || s.depth > 0) return;
  int journal = 0, folded = 0;
  const int rc = sqlite3_wal_checkpoint_v2(s.db.get(), nullptr, SQLITE_CHECKPOINT_RESTART, &journal, &folded);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) s.log_failure("fold its journal into the file");
  if (rc != SQLITE_OK || journal <= 0 || folded != journal) return;
  s.journal_full = false;
  // The journal starts again from its top with the next commit, which then writes and syncs
  // its header too: one more flush (or several) inside the player's next write. A commit of
  // the schema version as it stands takes that cost now, while nobody waits.
  if (s.exec(kRestartJournal.c_str()) != SQLITE_OK) s.log_failure("start its journal again");
}

bool SqliteStore::checkpoint_due() { return state_->journal_full; }

}  // namespace eng
