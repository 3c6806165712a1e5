// WebStore: the progress in a web browser. The same SQLite store as on the desktop, on a file
// under the folder the page keeps in IndexedDB; every write is followed by a flush of that
// folder to IndexedDB, so a reload or a closed tab keeps everything the game wrote before.
//
//  [x] every set/remove: the SQLite write first (as on the desktop), then flush_saved(); the
//      page runs one flush at a time and one more after it when writes came in meanwhile;
//      the writes of a transaction are flushed once, at its outermost commit
//  [x] a second tab of the game plays read-only: it reads the progress as it was when it
//      opened, keeps its own writes in memory and never flushes (the page shows a note)
//  [ ] no merging of two tabs' progress: the first tab keeps the file
#pragma once
#include <filesystem>
#include <memory>

#include "engine/services/services.h"
#include "platform/store/sqlite_store.h"

namespace eng {

class WebStore final : public ProgressStore {
 public:
  WebStore(std::filesystem::path file, bool read_only);

  int32_t get_int(std::string_view key) override { return file_.get_int(key); }
  void set_int(std::string_view key, int32_t value) override;
  std::string get_string(std::string_view key) override { return file_.get_string(key); }
  void set_string(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  bool has(std::string_view key) override { return file_.has(key); }
  std::vector<std::string> keys() override { return file_.keys(); }
  // Inside a transaction nothing is flushed; the outermost commit flushes once.
  void begin_transaction() override;
  bool commit_transaction() override;
  void rollback_transaction() override;

  bool read_only() const { return read_only_; }
  SqliteStore& file() { return file_; }

 private:
  void written();
  SqliteStore file_;
  bool read_only_;
  int depth_ = 0;  // open transactions
};

}  // namespace eng
