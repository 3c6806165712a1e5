// The progress stores. One table of semantics runs against the memory store and the SQLite
// store (the latter also after closing and reopening its file); then what only the file
// store does: keep every completed write when the process is killed, set damaged or foreign
// files aside, and ride out a full disk or an unusable path without losing the session.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/services/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "tests/support/files.h"

namespace {
namespace fs = std::filesystem;
using eng::ProgressStore;
using namespace std::string_literals;
using test::LogCapture;
using test::read_bytes;
using test::write_bytes;

// ---- helpers ---------------------------------------------------------------------------

// Runs SQL on a file with plain SQLite, to build foreign files and inspect ours.
void run_sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of the first row `sql` gives on `file`, or what went wrong.
std::string first_text(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  std::string out;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    out = fmt::format("(error: {})", sqlite3_errmsg(db));
  } else if (sqlite3_step(stmt) == SQLITE_ROW) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  } else {
    out = "(no row)";
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Kills and reaps a forked child when a test ends early.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// Everything a store holds, as (key, int read, string read). The tests below never store 0
// next to "", so the pair tells the type.
using Snapshot = std::vector<std::tuple<std::string, int32_t, std::string>>;

Snapshot snapshot(ProgressStore& store) {
  Snapshot out;
  for (const auto& key : store.keys()) out.emplace_back(key, store.get_int(key), store.get_string(key));
  return out;
}

// ---- one semantics table for both stores -----------------------------------------------

enum class Kind { memory, sqlite };
std::string kind_name(Kind kind) { return kind == Kind::memory ? "Memory" : "Sqlite"; }
void PrintTo(Kind kind, std::ostream* os) { *os << kind_name(kind); }

// The store under test. reopen() closes and reopens the SQLite file; memory has no file.
class StoreHolder {
 public:
  explicit StoreHolder(Kind kind) : kind_(kind) { reopen(); }
  ProgressStore& store() { return *store_; }
  void reopen() {
    if (kind_ == Kind::memory) {
      if (!store_) store_ = std::make_unique<eng::MemoryStore>();
      return;
    }
    store_.reset();
    auto sqlite = std::make_unique<eng::SqliteStore>(dir_.path() / "progress.db");
    EXPECT_TRUE(sqlite->persistent());
    EXPECT_TRUE(sqlite->set_aside_path().empty()) << "its own file was set aside";
    store_ = std::move(sqlite);
  }

 private:
  Kind kind_;
  test::TempDir dir_{"salon-store"};
  std::unique_ptr<ProgressStore> store_;
};

struct Op {
  enum Kind { set_int, set_string, remove, begin, commit, commit_refused, rollback, expect_int } kind;
  std::string key;
  int32_t number = 0;
  std::string text;
};
Op SetInt(std::string key, int32_t value) { return {Op::set_int, std::move(key), value, {}}; }
Op SetString(std::string key, std::string value) { return {Op::set_string, std::move(key), 0, std::move(value)}; }
Op Remove(std::string key) { return {Op::remove, std::move(key)}; }
// The transaction calls, as eng::StoreTransaction makes them.
Op Begin() { return {Op::begin, {}}; }
Op Commit() { return {Op::commit, {}}; }
Op CommitRefused() { return {Op::commit_refused, {}}; }  // a commit that must return false
Op Rollback() { return {Op::rollback, {}}; }
// A read in the middle of the ops (inside a transaction, say).
Op ExpectInt(std::string key, int32_t value) { return {Op::expect_int, std::move(key), value, {}}; }

void apply(ProgressStore& store, const Op& op) {
  switch (op.kind) {
    case Op::set_int: store.set_int(op.key, op.number); break;
    case Op::set_string: store.set_string(op.key, op.text); break;
    case Op::remove: store.remove(op.key); break;
    case Op::begin: store.begin_transaction(); break;
    case Op::commit: EXPECT_TRUE(store.commit_transaction()); break;
    case Op::commit_refused: EXPECT_FALSE(store.commit_transaction()); break;
    case Op::rollback: store.rollback_transaction(); break;
    case Op::expect_int: EXPECT_EQ(store.get_int(op.key), op.number) << "read of " << op.key << " in the middle"; break;
  }
}

// What reading `key` must give. A case lists every key present afterwards, so keys() is
// checked as well.
struct Expect {
  std::string key;
  bool present;
  int32_t number;
  std::string text;
};

struct Case {
  const char* name;
  std::vector<Op> ops;
  std::vector<Expect> expect;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kLongText(100000, 'z');
const std::string kLongKey(2000, 'k');

const Case kCases[] = {
    {"absent_key_reads_zero_and_empty", {}, {{"coins", false, 0, ""}}},
    {"transaction_commit_keeps_every_write",
     {SetInt("coins", 5), Begin(), SetInt("coins", 3), SetString("bought", "crown"), ExpectInt("coins", 3), Commit()},
     {{"coins", true, 3, ""}, {"bought", true, 0, "crown"}}},
    {"transaction_rollback_keeps_none",
     {SetInt("coins", 5), Begin(), SetInt("coins", 3), SetString("bought", "crown"), Remove("coins"), Rollback()},
     {{"coins", true, 5, ""}, {"bought", false, 0, ""}}},
    {"nested_scopes_write_only_at_the_outer_commit",
     {Begin(), SetInt("a", 1), Begin(), SetInt("b", 2), Commit(), ExpectInt("b", 2), Rollback()},
     {{"a", false, 0, ""}, {"b", false, 0, ""}}},
    {"nested_scopes_commit_together",
     {Begin(), SetInt("a", 1), Begin(), SetInt("b", 2), Commit(), SetInt("c", 3), Commit()},
     {{"a", true, 1, ""}, {"b", true, 2, ""}, {"c", true, 3, ""}}},
    {"inner_rollback_undoes_the_whole_action",
     {SetInt("a", 9), Begin(), SetInt("a", 1), Begin(), SetInt("b", 2), Rollback(), ExpectInt("a", 9), SetInt("c", 3),
      ExpectInt("c", 3), CommitRefused()},
     {{"a", true, 9, ""}, {"b", false, 0, ""}, {"c", false, 0, ""}}},
    {"an_action_after_an_undone_one_is_kept",
     {Begin(), Begin(), SetInt("a", 1), Rollback(), CommitRefused(), Begin(), SetInt("b", 2), Commit()},
     {{"a", false, 0, ""}, {"b", true, 2, ""}}},
    {"writes_after_a_transaction_are_their_own",
     {Begin(), SetInt("a", 1), Rollback(), SetInt("b", 2)}, {{"a", false, 0, ""}, {"b", true, 2, ""}}},
    {"int_round_trip", {SetInt("coins", 250)}, {{"coins", true, 250, ""}}},
    {"string_round_trip", {SetString("name", "Mia")}, {{"name", true, 0, "Mia"}}},
    {"int_replaced_by_int", {SetInt("coins", 1), SetInt("coins", 2)}, {{"coins", true, 2, ""}}},
    {"int_replaced_by_string", {SetInt("k", 5), SetString("k", "five")}, {{"k", true, 0, "five"}}},
    {"string_replaced_by_int", {SetString("k", "five"), SetInt("k", 5)}, {{"k", true, 5, ""}}},
    {"int32_limits",
     {SetInt("max", INT32_MAX), SetInt("min", INT32_MIN), SetInt("minus_one", -1), SetInt("zero", 0)},
     {{"max", true, INT32_MAX, ""}, {"min", true, INT32_MIN, ""}, {"minus_one", true, -1, ""},
      {"zero", true, 0, ""}}},
    {"empty_string_is_present_unlike_absent",
     {SetString("nick", "")},
     {{"nick", true, 0, ""}, {"other", false, 0, ""}}},
    {"numeric_looking_text_stays_text",
     {SetString("a", "123"), SetString("b", "-7"), SetString("c", "1e3"), SetString("d", " 42"),
      SetString("e", "0x10")},
     {{"a", true, 0, "123"}, {"b", true, 0, "-7"}, {"c", true, 0, "1e3"}, {"d", true, 0, " 42"},
      {"e", true, 0, "0x10"}}},
    {"text_with_nul_newlines_and_sql",
     {SetString("t", "a\0b\nc"s), SetString("sql", "'); DROP TABLE progress; --")},
     {{"t", true, 0, "a\0b\nc"s}, {"sql", true, 0, "'); DROP TABLE progress; --"}}},
    {"long_key_and_value", {SetString(kLongKey, kLongText)}, {{kLongKey, true, 0, kLongText}}},
    {"remove_int", {SetInt("coins", 3), Remove("coins")}, {{"coins", false, 0, ""}}},
    {"remove_string", {SetString("name", "Mia"), Remove("name")}, {{"name", false, 0, ""}}},
    {"remove_absent_key_changes_nothing",
     {SetInt("coins", 3), Remove("gems"), Remove("gems")},
     {{"coins", true, 3, ""}, {"gems", false, 0, ""}}},
    {"remove_then_write_again",
     {SetInt("a", 1), Remove("a"), SetString("a", "back")},
     {{"a", true, 0, "back"}}},
    {"remove_leaves_neighbours",
     {SetInt("coin", 1), SetInt("coins", 2), SetInt("coins_total", 3), Remove("coins")},
     {{"coin", true, 1, ""}, {"coins", false, 0, ""}, {"coins_total", true, 3, ""}}},
    {"keys_differ_by_case_and_space",
     {SetInt("Coins", 1), SetInt("coins", 2), SetInt("coins ", 3)},
     {{"Coins", true, 1, ""}, {"coins", true, 2, ""}, {"coins ", true, 3, ""}}},
    {"odd_keys_are_their_own_keys",
     {SetInt("it's", 1), SetInt("say \"hi\"", 2), SetInt("x'); DROP TABLE progress; --", 3),
      SetInt("100%_done", 4), SetInt("*", 5), SetInt("back\\slash", 6), SetInt("salón ✨ 美容", 7),
      SetInt("💅", 8), SetInt("", 9), SetInt("a\0b"s, 10), SetInt("a", 11), SetInt("?1", 12)},
     {{"it's", true, 1, ""}, {"say \"hi\"", true, 2, ""}, {"x'); DROP TABLE progress; --", true, 3, ""},
      {"100%_done", true, 4, ""}, {"100%", false, 0, ""}, {"*", true, 5, ""}, {"back\\slash", true, 6, ""},
      {"salón ✨ 美容", true, 7, ""}, {"💅", true, 8, ""}, {"", true, 9, ""}, {"a\0b"s, true, 10, ""},
      {"a", true, 11, ""}, {"?1", true, 12, ""}}},
};

class StoreSemantics : public testing::TestWithParam<std::tuple<Kind, Case>> {};

void check(ProgressStore& store, const Case& c) {
  std::vector<std::string> present;
  for (const auto& e : c.expect) {
    SCOPED_TRACE(fmt::format("key {:?}", e.key.substr(0, 40)));
    EXPECT_EQ(store.has(e.key), e.present);
    EXPECT_EQ(store.get_int(e.key), e.number);
    EXPECT_EQ(store.get_string(e.key), e.text);
    if (e.present) present.push_back(e.key);
  }
  std::sort(present.begin(), present.end());
  EXPECT_EQ(store.keys(), present);
}

TEST_P(StoreSemantics, ReadsGiveTheLatestWriteOfItsOwnType) {
  const auto& [kind, c] = GetParam();
  StoreHolder holder(kind);
  for (const auto& op : c.ops) apply(holder.store(), op);
  {
    SCOPED_TRACE("as written");
    check(holder.store(), c);
  }
  holder.reopen();
  SCOPED_TRACE("after reopening");
  check(holder.store(), c);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreSemantics, testing::Combine(testing::Values(Kind::memory, Kind::sqlite),
                                                                  testing::ValuesIn(kCases)),
                         [](const auto& info) {
                           return kind_name(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class EveryStore : public testing::TestWithParam<Kind> {};

// A default string_view has no data pointer; it must still mean "", never "no value".
TEST_P(EveryStore, NullStringViewsMeanEmptyKeyAndValue) {
  StoreHolder holder(GetParam());
  ProgressStore& store = holder.store();
  store.set_string(std::string_view{}, std::string_view{});
  EXPECT_TRUE(store.has(""));
  EXPECT_EQ(store.get_string(""), "");
  store.set_int(std::string_view{}, 3);
  EXPECT_EQ(store.get_int(""), 3);
  EXPECT_EQ(store.keys(), std::vector<std::string>{""});
}

INSTANTIATE_TEST_SUITE_P(Stores, EveryStore, testing::Values(Kind::memory, Kind::sqlite),
                         [](const auto& info) { return kind_name(info.param); });

// ---- the SQLite file -------------------------------------------------------------------

class SqliteStoreFile : public testing::Test {
 protected:
  test::TempDir dir{"salon-store"};
  fs::path file = dir.path() / "progress.db";
};

TEST_F(SqliteStoreFile, CreatesMissingFoldersAndKeepsItsFileOnReopen) {
  const fs::path nested = dir.path() / "user" / "data" / "progress.db";
  {
    eng::SqliteStore store(nested);
    EXPECT_TRUE(store.persistent());
    store.set_int("coins", 40);
  }
  eng::SqliteStore again(nested);
  EXPECT_TRUE(again.set_aside_path().empty());
  EXPECT_EQ(again.get_int("coins"), 40);
  EXPECT_EQ(first_text(nested, "PRAGMA integrity_check"), "ok");
}

// No cache above the store: a second store on the same file sees each write at once.
TEST_F(SqliteStoreFile, TwoStoresOnOneFileSeeEachOthersWrites) {
  eng::SqliteStore a(file), b(file);
  for (int32_t i = 1; i <= 20; ++i) {
    a.set_int("coins", i);
    ASSERT_EQ(b.get_int("coins"), i);
    b.set_string("coins", fmt::format("{} coins", i));
    ASSERT_EQ(a.get_string("coins"), fmt::format("{} coins", i));
    ASSERT_EQ(a.get_int("coins"), 0);
  }
  a.remove("coins");
  EXPECT_FALSE(b.has("coins"));
}

// Several copies of the game started at once on a new data folder: whichever makes the file,
// every one of them plays on it and saves (none falls back to memory).
TEST_F(SqliteStoreFile, CopiesOpeningANewFileAtOnceAllSaveToIt) {
  constexpr int kCopies = 6;
  for (int round = 0; round < 8; ++round) {
    const fs::path f = dir.path() / fmt::format("round{}.db", round);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kCopies; ++i) {
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) _exit(3);  // released together when the pipe closes
        eng::SqliteStore store(f);
        if (!store.persistent()) _exit(1);
        store.set_int(fmt::format("copy{}", i), i + 1);
        _exit(store.get_int(fmt::format("copy{}", i)) == i + 1 ? 0 : 2);
      }
      children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    for (const pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round << ": a copy " << (WEXITSTATUS(status) == 1 ? "did not save to the file" : "lost its write");
    }
    eng::SqliteStore after(f);
    for (int i = 0; i < kCopies; ++i) EXPECT_EQ(after.get_int(fmt::format("copy{}", i)), i + 1) << "round " << round;
    EXPECT_TRUE(after.set_aside_path().empty());
  }
}

TEST_F(SqliteStoreFile, EmptyFileIsTakenOverNotSetAside) {
  write_bytes(file, "");
  LogCapture log;
  eng::SqliteStore store(file);
  EXPECT_TRUE(store.persistent());
  EXPECT_TRUE(store.set_aside_path().empty());
  EXPECT_EQ(log.text(), "");
  store.set_int("coins", 1);
  EXPECT_EQ(store.get_int("coins"), 1);
}

// ---- crash durability ------------------------------------------------------------------

std::string crash_key(int i) { return fmt::format("k{:05}", i); }

// Write number i of the child: mostly new int and string keys, with overwrites of another
// type and removes among them. Never 0 or "", so a snapshot tells the types apart.
void crash_write(ProgressStore& store, int i) {
  switch (i % 5) {
    case 2: store.set_string(crash_key(i), fmt::format("text {}", i)); break;
    case 3: store.set_string(crash_key(i - 3), fmt::format("again {}", i)); break;
    case 4: store.remove(crash_key(i - 2)); break;
    default: store.set_int(crash_key(i), i + 1); break;
  }
}

TEST_F(SqliteStoreFile, EveryReportedWriteSurvivesAKilledProcess) {
  constexpr int kWrites = 50000;   // more than the child gets through before the kill
  constexpr int kKillAfter = 4000;
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    close(pipe_fds[0]);
    eng::SqliteStore store(file);
    for (int i = 0; i < kWrites; ++i) {
      crash_write(store, i);
      if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(2);
      if (i % 97 == 96) store.checkpoint();  // as at scene changes: the kill may land inside one
    }
    pause();  // wait for the kill
    _exit(1);
  }
  ChildGuard guard{child};
  close(pipe_fds[1]);

  int reported = 0, index = 0;
  while (read(pipe_fds[0], &index, sizeof index) == sizeof index) {
    ASSERT_EQ(index, reported) << "reports out of order";
    ++reported;
    if (reported == kKillAfter) kill(child, SIGKILL);
  }
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  guard.pid = 0;
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own";
  ASSERT_GE(reported, kKillAfter);
  ASSERT_LT(reported, kWrites) << "the kill came after the last write";

  EXPECT_EQ(first_text(file, "PRAGMA integrity_check"), "ok");

  // Each reported write is in; the one after it may or may not have completed.
  eng::MemoryStore model;
  for (int i = 0; i < reported; ++i) crash_write(model, i);
  const Snapshot before_next = snapshot(model);
  crash_write(model, reported);
  const Snapshot after_next = snapshot(model);

  eng::SqliteStore store(file);
  EXPECT_TRUE(store.set_aside_path().empty());
  const Snapshot found = snapshot(store);
  EXPECT_TRUE(found == before_next || found == after_next)
      << "reported " << reported << " writes; store holds " << found.size() << " keys, expected "
      << before_next.size() << " or " << after_next.size();
}

// ---- damaged and foreign files ---------------------------------------------------------

// A real store file of many pages, closed cleanly.
void make_store_file(const fs::path& file) {
  eng::SqliteStore store(file);
  eng::StoreTransaction tx(store);
  for (int i = 0; i < 3000; ++i) store.set_string(fmt::format("key{}", i), std::string(100, 'a' + i % 26));
  EXPECT_TRUE(tx.commit());
}

std::string garbage(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

struct DamageCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  const char* reason;  // part of the log line saying why
  // Set when make() leaves only this companion of the file (a move aside cut short): its
  // bytes must be set aside as they are.
  const char* orphan = nullptr;
};

// A store whose last commits are still only in its -wal, as when its program was killed.
void make_store_with_journal(const fs::path& file) {
  const fs::path source = file.parent_path() / "source.db";
  make_store_file(source);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA wal_autocheckpoint = 0;"
                         "INSERT INTO progress VALUES ('coins', 1234) ON CONFLICT (key) DO UPDATE SET value = 1234;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  fs::copy_file(source, file);
  fs::copy_file(source.string() + "-wal", file.string() + "-wal");
  sqlite3_close(db);
  fs::remove(source);
}
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const DamageCase kDamage[] = {
    {"garbage_bytes", [](const fs::path& f) { write_bytes(f, garbage(8192)); }, "not a database"},
    {"short_text_file", [](const fs::path& f) { write_bytes(f, "coins=250\n"); }, "not a database"},
    {"truncated_to_half",
     [](const fs::path& f) {
       make_store_file(f);
       fs::resize_file(f, fs::file_size(f) / 2);
     },
     "malformed"},
    {"truncated_inside_header",
     [](const fs::path& f) {
       make_store_file(f);
       fs::resize_file(f, 50);
     },
     "malformed"},
    {"page_overwritten",
     [](const fs::path& f) {
       make_store_file(f);
       std::string bytes = read_bytes(f);
       std::fill_n(bytes.begin() + 5 * 4096 + 8, 2000, '\xff');
       write_bytes(f, bytes);
     },
     "integrity check failed"},
    {"foreign_database",
     [](const fs::path& f) {
       run_sql(f, "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('ana', 12);");
     },
     "another program (no application id)"},
    {"foreign_key_value_table",
     [](const fs::path& f) { run_sql(f, "CREATE TABLE progress (key TEXT PRIMARY KEY, value); INSERT INTO progress VALUES ('coins', 9);"); },
     "another program (no application id)"},
    {"other_application_id",
     [](const fs::path& f) {
       run_sql(f, "PRAGMA application_id = 1234; PRAGMA user_version = 1; CREATE TABLE progress (key TEXT PRIMARY KEY, value);");
     },
     "application id 0x000004d2"},
    {"newer_schema_version",
     [](const fs::path& f) {
       make_store_file(f);
       run_sql(f, "PRAGMA user_version = 2;");
     },
     "schema version is 2"},
    {"our_id_without_the_table",
     [](const fs::path& f) {
       make_store_file(f);
       run_sql(f, "ALTER TABLE progress RENAME TO something_else;");
     },
     "progress table"},
    {"journal_without_its_file",
     [](const fs::path& f) {
       make_store_with_journal(f);
       fs::remove(f);  // where a move aside that took the file first would stop
     },
     "without the file itself", "-wal"},
};

class DamagedFile : public testing::TestWithParam<DamageCase> {
 protected:
  test::TempDir dir{"salon-store"};
  fs::path file = dir.path() / "progress.db";
};

TEST_P(DamagedFile, IsMovedAsideWithItsBytesAndTheStoreStartsEmpty) {
  GetParam().make(file);
  const std::string suffix = GetParam().orphan ? GetParam().orphan : "";
  const std::string original = read_bytes(file.string() + suffix);
  ASSERT_FALSE(original.empty());

  fs::path aside;
  {
    LogCapture log;
    eng::SqliteStore store(file);
    aside = GetParam().orphan ? fs::path(store.orphans_path().string() + suffix) : store.set_aside_path();
    ASSERT_FALSE(aside.empty()) << "not set aside";
    EXPECT_EQ(aside.parent_path(), file.parent_path());
    EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                 std::regex(R"(progress\.db\.(damaged|orphan)-\d{8}-\d{6}(-\d+)?)" + suffix)))
        << aside;
    EXPECT_EQ(read_bytes(aside), original) << "the original bytes were not kept";

    const std::string said = log.text();
    EXPECT_NE(said.find(file.string()), std::string::npos) << said;
    EXPECT_NE(said.find(aside.string()), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().reason), std::string::npos) << said;

    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.keys().empty());
    store.set_int("coins", 5);
    EXPECT_EQ(store.get_int("coins"), 5);
  }
  eng::SqliteStore again(file);
  EXPECT_TRUE(again.set_aside_path().empty()) << "the new file was set aside too";
  EXPECT_EQ(again.get_int("coins"), 5);
  EXPECT_EQ(read_bytes(aside), original);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFile, testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

// A foreign database in WAL mode keeps recent rows only in its -wal: that file must move with
// it, or its data would be folded into the wrong file or thrown away.
TEST_F(SqliteStoreFile, ForeignWalDatabaseMovesWithItsWal) {
  const fs::path source = dir.path() / "source.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(source.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                         "CREATE TABLE scores (player TEXT); INSERT INTO scores VALUES ('only in the wal');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Copied while it is open, the -wal still holds the rows, as after a crash of its program.
  fs::copy_file(source, file);
  fs::copy_file(fs::path(source.string() + "-wal"), fs::path(file.string() + "-wal"));
  sqlite3_close(db);
  const std::string wal_bytes = read_bytes(file.string() + "-wal");

  fs::path aside;
  {
    eng::SqliteStore store(file);
    aside = store.set_aside_path();
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(store.keys().empty());
  }
  EXPECT_EQ(read_bytes(aside.string() + "-wal"), wal_bytes);
  EXPECT_EQ(first_text(aside, "SELECT player FROM scores"), "only in the wal");
}

// A second damaged file within the same second must not replace the first one set aside.
TEST_F(SqliteStoreFile, EachDamagedFileGetsItsOwnPlace) {
  write_bytes(file, "first damaged file, long enough to be read as a page of something");
  const fs::path first = eng::SqliteStore(file).set_aside_path();
  write_bytes(file, "second damaged file, long enough to be read as a page of something");
  const fs::path second = eng::SqliteStore(file).set_aside_path();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(read_bytes(first).substr(0, 5), "first");
  EXPECT_EQ(read_bytes(second).substr(0, 6), "second");
}

// A file another process holds locked is busy, not damaged: it must stay where it is.
TEST_F(SqliteStoreFile, LockedFileIsLeftAloneAndTheSessionRunsInMemory) {
  make_store_file(file);
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    LogCapture log;
    eng::SqliteStore store(file);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(store.set_aside_path().empty());
    EXPECT_NE(log.text().find("in memory"), std::string::npos) << log.text();
    store.set_int("coins", 8);
    EXPECT_EQ(store.get_int("coins"), 8);
  }
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  eng::SqliteStore later(file);
  EXPECT_TRUE(later.set_aside_path().empty());
  EXPECT_EQ(later.get_string("key1"), std::string(100, 'b'));
}

// ---- places the file cannot be, and a full disk ----------------------------------------

struct UnusablePath {
  const char* name;
  std::function<fs::path(const fs::path& dir)> make;  // returns the store's path
};
void PrintTo(const UnusablePath& c, std::ostream* os) { *os << c.name; }

const UnusablePath kUnusable[] = {
    {"folder_under_a_file",
     [](const fs::path& dir) {
       write_bytes(dir / "plain-file", "x");
       return dir / "plain-file" / "sub" / "progress.db";
     }},
    {"path_is_a_folder",
     [](const fs::path& dir) {
       fs::create_directories(dir / "progress.db" / "inside");
       return dir / "progress.db";
     }},
};

class UnusableStorePath : public testing::TestWithParam<UnusablePath> {
 protected:
  test::TempDir dir{"salon-store"};
};

TEST_P(UnusableStorePath, SessionRunsInMemoryAndNothingIsMoved) {
  const fs::path target = GetParam().make(dir.path());
  LogCapture log;
  eng::SqliteStore store(target);
  EXPECT_FALSE(store.persistent());
  EXPECT_TRUE(store.set_aside_path().empty());
  EXPECT_NE(log.text().find(target.string()), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("in memory"), std::string::npos) << log.text();
  store.set_int("coins", 2);
  store.set_string("name", "Mia");
  EXPECT_EQ(store.get_int("coins"), 2);
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"coins", "name"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, UnusableStorePath, testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs in a child, since it limits the size of the files the process may write. Returns
// what went wrong as a number, 0 when nothing did.
int disk_full_child(const fs::path& file) {
  LogCapture log;
  {
    eng::SqliteStore store(file);
    store.set_string("keep", "old");
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{static_cast<rlim_t>(std::max(fs::file_size(file), fs::file_size(file.string() + "-wal"))),
                      limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    const std::string big(512 * 1024, 'x');
    store.set_string("keep", big);
    store.set_string("big", big);
    if (store.get_string("keep") != "old") return 1;
    if (store.has("big")) return 2;
    if (log.text().find("could not save \"keep\"") == std::string::npos) return 3;
    setrlimit(RLIMIT_FSIZE, &limit);
    store.set_int("after", 5);
    if (store.get_int("after") != 5) return 4;
  }
  eng::SqliteStore again(file);
  if (!again.set_aside_path().empty()) return 5;
  if (again.get_string("keep") != "old" || again.get_int("after") != 5 || again.has("big")) return 6;
  return 0;
}

TEST_F(SqliteStoreFile, FailedWriteOnAFullDiskIsLoggedAndKeepsTheOldValue) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(disk_full_child(file));
  ChildGuard guard{child};
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  guard.pid = 0;
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  const char* what[] = {"",
                        "the failed write replaced the old value",
                        "a failed write is visible",
                        "no log line for the failed write",
                        "no writes once there was room again",
                        "the file was set aside afterwards",
                        "the reopened file lost or gained values"};
  EXPECT_EQ(WEXITSTATUS(status), 0) << what[std::min(WEXITSTATUS(status), 6)];
}

}  // namespace

namespace {

// ---- a folder that cannot be written -----------------------------------------------------

// What a store opened in a read-only folder must show. Runs in a child that drops root (root
// may write anywhere); returns 0 when all held, else the number of what did not.
int read_only_child(const fs::path& dir, const fs::path& file) {
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
  LogCapture log;
  eng::SqliteStore store(file);
  if (store.persistent()) return 1;
  if (!store.read_only_copy()) return 2;
  if (store.get_int("coins") != 1234) return 3;
  if (store.get_string("key1") != std::string(100, 'b')) return 4;
  if (log.text().find("changes will not be kept") == std::string::npos) return 5;
  store.set_int("coins", 7);  // the session goes on, in memory
  if (store.get_int("coins") != 7) return 6;
  if (!store.set_aside_path().empty()) return 7;
  return 0;
}

struct ReadOnlyCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool folder_too = true;  // false: only the files are write-protected, the folder is not
};
void PrintTo(const ReadOnlyCase& c, std::ostream* os) { *os << c.name; }

const ReadOnlyCase kReadOnly[] = {
    {"closed_cleanly",
     [](const fs::path& f) {
       make_store_file(f);
       eng::SqliteStore(f).set_int("coins", 1234);
     }},
    {"latest_commits_in_its_journal", [](const fs::path& f) { make_store_with_journal(f); }},
    {"only_the_file_write_protected",
     [](const fs::path& f) {
       make_store_file(f);
       eng::SqliteStore(f).set_int("coins", 1234);
     },
     false},
    {"only_the_file_and_its_journal_write_protected", [](const fs::path& f) { make_store_with_journal(f); }, false},
};

class ReadOnlyFolder : public testing::TestWithParam<ReadOnlyCase> {
 protected:
  test::TempDir dir{"salon-store"};
  fs::path file = dir.path() / "progress.db";
};

// A player with 1234 coins whose data folder turned read-only still sees them.
TEST_P(ReadOnlyFolder, ShowsTheSavedProgressAndSaysChangesAreNotKept) {
  GetParam().make(file);
  std::vector<std::pair<fs::path, std::string>> before;
  for (const char* suffix : {"", "-wal"})
    if (fs::exists(file.string() + suffix)) before.emplace_back(file.string() + suffix, read_bytes(file.string() + suffix));
  fs::permissions(dir.path(), GetParam().folder_too
                                  ? fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec
                                  : fs::perms::all);
  for (auto& [path, bytes] : before) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(read_only_child(dir.path(), file));
  ChildGuard guard{child};
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  guard.pid = 0;
  fs::permissions(dir.path(), fs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  const char* what[] = {"",
                        "the store says it is persistent",
                        "not a read-only copy",
                        "the saved coins are not shown",
                        "the saved text is not shown",
                        "no log line saying changes are not kept",
                        "no writes in memory",
                        "the file was set aside",
                        "",
                        "could not drop root"};
  EXPECT_EQ(WEXITSTATUS(status), 0) << what[std::min(WEXITSTATUS(status), 9)];
  for (auto& [path, bytes] : before) EXPECT_EQ(read_bytes(path), bytes) << path << " was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, ReadOnlyFolder, testing::ValuesIn(kReadOnly),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- transactions that fail --------------------------------------------------------------

// A full disk in the middle of an action: the commit says so and nothing of it is kept.
int failed_commit_child(const fs::path& file) {
  LogCapture log;
  {
    eng::SqliteStore store(file);
    store.set_int("coins", 100);
    store.set_string("crown", "locked");
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{static_cast<rlim_t>(std::max(fs::file_size(file), fs::file_size(file.string() + "-wal"))),
                      limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &full);
    {
      eng::StoreTransaction tx(store);
      store.set_int("coins", 40);
      store.set_string("crown", std::string(512 * 1024, 'x'));  // does not fit
      store.set_string("after", "refused");                     // the action has failed
      if (tx.commit()) return 1;
    }
    if (store.get_int("coins") != 100 || store.get_string("crown") != "locked" || store.has("after")) return 2;
    if (log.text().find("nothing of it was saved") == std::string::npos) return 3;
    setrlimit(RLIMIT_FSIZE, &limit);
    eng::StoreTransaction tx(store);
    store.set_int("coins", 40);
    store.set_string("crown", "bought");
    if (!tx.commit()) return 4;
  }
  eng::SqliteStore again(file);
  if (again.get_int("coins") != 40 || again.get_string("crown") != "bought" || again.has("after")) return 5;
  return 0;
}

class SqliteTransactions : public testing::Test {
 protected:
  test::TempDir dir{"salon-store"};
  fs::path file = dir.path() / "progress.db";
};

TEST_F(SqliteTransactions, AFailedWriteFailsTheCommitAndKeepsNothingOfTheAction) {
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(failed_commit_child(file));
  ChildGuard guard{child};
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  guard.pid = 0;
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  const char* what[] = {"", "the commit reported success", "part of the failed action was kept",
                        "no log line for the failed action", "no commit once there was room again",
                        "the reopened file lost or gained values"};
  EXPECT_EQ(WEXITSTATUS(status), 0) << what[std::min(WEXITSTATUS(status), 5)];
}

// Another program holding the write lock: the action cannot start, so none of it is written
// and the commit says so; the next action goes through once the lock is gone.
TEST_F(SqliteTransactions, ALockedFileFailsTheActionAsAWhole) {
  eng::SqliteStore store(file);
  store.set_int("coins", 100);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    LogCapture log;
    eng::StoreTransaction tx(store);
    store.set_int("coins", 40);
    store.set_string("crown", "bought");
    EXPECT_FALSE(tx.commit());
    EXPECT_NE(log.text().find("transaction"), std::string::npos) << log.text();
  }
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(store.get_int("coins"), 100);
  EXPECT_FALSE(store.has("crown"));
  eng::StoreTransaction tx(store);
  store.set_int("coins", 40);
  EXPECT_TRUE(tx.commit());
  EXPECT_EQ(eng::SqliteStore(file).get_int("coins"), 40);
}

// Writes never fold the journal into the file (that would stall them); checkpoint() does, and
// what it folds is all there after reopening.
TEST_F(SqliteTransactions, TheJournalIsFoldedAtCheckpointsNotInsideWrites) {
  // What the file itself holds, without its journal: a copy of it alone, opened elsewhere.
  int copies = 0;
  auto file_alone = [&](const char* key) {
    const fs::path copy = dir.path() / fmt::format("alone{}", copies++) / "progress.db";
    fs::create_directories(copy.parent_path());
    fs::copy_file(file, copy);
    return eng::SqliteStore(copy).get_int(key);
  };
  eng::SqliteStore store(file, eng::SqliteStore::Sync::normal);  // the same checkpoints, faster
  for (int i = 0; i < 2000; ++i) store.set_int(fmt::format("key{}", i % 50), i);
  EXPECT_EQ(file_alone("key49"), 0) << "a write folded the journal into the file";
  {
    eng::StoreTransaction tx(store);
    store.set_int("inside", 1);
    store.checkpoint();  // nothing happens inside an action
    EXPECT_EQ(file_alone("key49"), 0);
    EXPECT_TRUE(tx.commit());
  }
  store.checkpoint();
  EXPECT_EQ(file_alone("key49"), 1999);
  EXPECT_EQ(file_alone("inside"), 1);
  store.set_int("after", 2);
  eng::SqliteStore reader(file);
  EXPECT_EQ(reader.get_int("key49"), 1999);
  EXPECT_EQ(reader.get_int("after"), 2);
}

// A session that never changes scene: once the journal passes its limit the store asks for a
// checkpoint (the world folds it between two frames); the write that passed it did not fold.
TEST_F(SqliteTransactions, AJournalPastItsLimitAsksToBeFoldedBetweenFrames) {
  eng::SqliteStore store(file, eng::SqliteStore::Sync::normal);
  // About a page a write; each one differs, as SQLite skips a row written again unchanged.
  auto value = [](int n) { return fmt::format("{:06}", n) + std::string(3000, 'v'); };
  int writes = 0;
  for (; !store.checkpoint_due() && writes < 20000; ++writes) store.set_string(fmt::format("key{}", writes % 50), value(writes));
  ASSERT_TRUE(store.checkpoint_due()) << "the journal never passed its limit";
  EXPECT_GT(writes, 1000) << "asked for a checkpoint long before the limit";
  EXPECT_LT(fs::file_size(file), 64u << 10) << "a write folded the journal into the file";
  store.checkpoint();
  EXPECT_FALSE(store.checkpoint_due());
  EXPECT_GT(fs::file_size(file), 50u * 3000) << "the checkpoint did not fold the journal";
  store.set_string("after", "1");
  EXPECT_FALSE(store.checkpoint_due());
  eng::SqliteStore reader(file);
  EXPECT_EQ(reader.get_string("after"), "1");
  EXPECT_EQ(reader.get_string(fmt::format("key{}", (writes - 1) % 50)), value(writes - 1));
}

}  // namespace

namespace {

// ---- what reaches the disk -----------------------------------------------------------------

// The default file system of SQLite with every sync of a file counted: a write that returns
// before its journal was synced would be lost in a power cut.
struct SyncCounter {
  static inline sqlite3_vfs* real = nullptr;
  static inline sqlite3_vfs counting{};
  static inline std::atomic<int> syncs{0};
  static inline sqlite3_io_methods methods{};
  static inline const sqlite3_io_methods* real_methods = nullptr;

  struct File {
    sqlite3_file base;
    sqlite3_file* inner;  // the real file, right after this struct
  };

  static int sync(sqlite3_file* f, int flags) {
    ++syncs;
    File* file = reinterpret_cast<File*>(f);
    return file->inner->pMethods->xSync(file->inner, flags);
  }
  static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = reinterpret_cast<File*>(f);
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = real->xOpen(real, name, file->inner, flags, out_flags);
    if (rc != SQLITE_OK || !file->inner->pMethods) {
      f->pMethods = nullptr;
      return rc;
    }
    if (!real_methods) {
      real_methods = file->inner->pMethods;
      methods = *real_methods;
      methods.xSync = sync;
      // Every other method goes straight to the real file.
      methods.xClose = [](sqlite3_file* g) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xClose(w->inner); };
      methods.xRead = [](sqlite3_file* g, void* b, int n, sqlite3_int64 o) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xRead(w->inner, b, n, o); };
      methods.xWrite = [](sqlite3_file* g, const void* b, int n, sqlite3_int64 o) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xWrite(w->inner, b, n, o); };
      methods.xTruncate = [](sqlite3_file* g, sqlite3_int64 s) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xTruncate(w->inner, s); };
      methods.xFileSize = [](sqlite3_file* g, sqlite3_int64* s) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xFileSize(w->inner, s); };
      methods.xLock = [](sqlite3_file* g, int l) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xLock(w->inner, l); };
      methods.xUnlock = [](sqlite3_file* g, int l) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xUnlock(w->inner, l); };
      methods.xCheckReservedLock = [](sqlite3_file* g, int* r) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xCheckReservedLock(w->inner, r); };
      methods.xFileControl = [](sqlite3_file* g, int op, void* a) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xFileControl(w->inner, op, a); };
      methods.xSectorSize = [](sqlite3_file* g) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xSectorSize(w->inner); };
      methods.xDeviceCharacteristics = [](sqlite3_file* g) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xDeviceCharacteristics(w->inner); };
      methods.xShmMap = [](sqlite3_file* g, int p, int s, int e, void volatile** o) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xShmMap(w->inner, p, s, e, o); };
      methods.xShmLock = [](sqlite3_file* g, int o, int n, int fl) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xShmLock(w->inner, o, n, fl); };
      methods.xShmBarrier = [](sqlite3_file* g) { auto* w = reinterpret_cast<File*>(g); w->inner->pMethods->xShmBarrier(w->inner); };
      methods.xShmUnmap = [](sqlite3_file* g, int d) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xShmUnmap(w->inner, d); };
      methods.xFetch = [](sqlite3_file* g, sqlite3_int64 o, int n, void** p) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xFetch(w->inner, o, n, p); };
      methods.xUnfetch = [](sqlite3_file* g, sqlite3_int64 o, void* p) { auto* w = reinterpret_cast<File*>(g); return w->inner->pMethods->xUnfetch(w->inner, o, p); };
    }
    f->pMethods = &methods;  // each method calls the real file's own
    return SQLITE_OK;
  }

  // Makes the counting file system the default while it lives.
  SyncCounter() {
    real = sqlite3_vfs_find(nullptr);
    counting = *real;
    counting.zName = "salon-sync-counter";
    counting.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    counting.xOpen = open;
    sqlite3_vfs_register(&counting, 1);
  }
  ~SyncCounter() {
    sqlite3_vfs_unregister(&counting);
    sqlite3_vfs_register(real, 1);
  }
};

struct SyncCase {
  const char* name;
  eng::SqliteStore::Sync sync;
  bool each_write_synced;
};
void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class WhatReachesTheDisk : public testing::TestWithParam<SyncCase> {
 protected:
  test::TempDir dir{"salon-store"};
};

// Each write and each action returns only after a sync (the game's mode); the measuring mode
// syncs only at checkpoints.
TEST_P(WhatReachesTheDisk, EveryWriteIsSyncedBeforeItReturns) {
  SyncCounter counter;
  eng::SqliteStore store(dir.path() / "progress.db", GetParam().sync);
  ASSERT_TRUE(store.persistent());
  store.set_int("warm", 1);
  int unsynced = 0;
  for (int i = 0; i < 20; ++i) {
    const int before = SyncCounter::syncs;
    if (i % 2) {
      store.set_int("coins", i);
    } else {
      eng::StoreTransaction tx(store);
      store.set_int("coins", i);
      store.set_string("bought", fmt::format("item {}", i));
      EXPECT_TRUE(tx.commit());
    }
    if (SyncCounter::syncs == before) ++unsynced;
  }
  EXPECT_EQ(unsynced, GetParam().each_write_synced ? 0 : 20);
  const int before = SyncCounter::syncs;
  store.checkpoint();
  EXPECT_GT(SyncCounter::syncs, before) << "a checkpoint syncs the file it folds into";
  // The journal starts again at the checkpoint, so the next write pays no flush of a new
  // journal's header: one sync in the game's mode, none in the measuring one.
  for (int round = 0; round < 3; ++round) {
    const int at_write = SyncCounter::syncs;
    store.set_int("after checkpoint", round);
    EXPECT_EQ(SyncCounter::syncs - at_write, GetParam().each_write_synced ? 1 : 0) << "round " << round;
    store.checkpoint();
  }
  EXPECT_EQ(eng::SqliteStore(dir.path() / "progress.db").get_int("after checkpoint"), 2);
}

INSTANTIATE_TEST_SUITE_P(Modes, WhatReachesTheDisk,
                         testing::Values(SyncCase{"full", eng::SqliteStore::Sync::full, true},
                                         SyncCase{"normal", eng::SqliteStore::Sync::normal, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A disk that is full when the game starts (no room even for SQLite's index file): the saved
// progress still shows. Returns 0 when it did, else what went wrong.
int full_disk_at_start_child(const fs::path& file) {
  LogCapture log;
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  const rlimit none{0, limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &none);
  eng::SqliteStore store(file);
  if (store.get_int("coins") != 1234) return 1;
  if (!store.persistent() && log.text().find("changes will not be kept") == std::string::npos) return 2;
  return 0;
}

TEST(SqliteFullDisk, SavedProgressShowsWhenTheDiskIsFullAtStart) {
  test::TempDir dir{"salon-store"};
  const fs::path file = dir.path() / "progress.db";
  eng::SqliteStore(file).set_int("coins", 1234);
  fs::remove(file.string() + "-shm");  // as after a restart of the device
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) _exit(full_disk_at_start_child(file));
  ChildGuard guard{child};
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  guard.pid = 0;
  ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
  const char* what[] = {"", "the saved coins are not shown", "no log line saying changes are not kept"};
  EXPECT_EQ(WEXITSTATUS(status), 0) << what[std::min(WEXITSTATUS(status), 2)];
}

}  // namespace
