/*
 * Passes writes to file_, then has the page flush them unless a transaction is open or the store
 * is read-only.
 */
#include "platform/web/web_store.h"

#include <spdlog/spdlog.h>

#include "platform/web/web_page.h"

namespace eng {

WebStore::WebStore(std::filesystem::path file, bool read_only) : file_(std::move(file)), read_only_(read_only) {
  if (read_only_)
    spdlog::info("progress store {}: the game is open in another tab; this tab's progress is not kept",
                 file_.path().string());
}

void WebStore::written() {
  if (!read_only_ && depth_ == 0) web::flush_saved();
}

void WebStore::begin_transaction() {
  ++depth_;
  file_.begin_transaction();
}

bool WebStore::commit_transaction() {
  const bool kept = file_.commit_transaction();
  // After two begins, the first commit lowers depth_ to 1 and the second to 0, which flushes even
  // if kept is false. An unmatched commit leaves depth_ at 0.
  if (depth_ > 0 && --depth_ == 0) written();
  return kept;
}

void WebStore::rollback_transaction() {
  file_.rollback_transaction();
  // Closes a scope without flushing, even the outermost.
  if (depth_ > 0) --depth_;
}

void WebStore::set_int(std::string_view key, int32_t value) {
  file_.set_int(key, value);
  written();
}

void WebStore::set_string(std::string_view key, std::string_view value) {
  file_.set_string(key, value);
  written();
}

void WebStore::remove(std::string_view key) {
  file_.remove(key);
  written();
}

}  // namespace eng
