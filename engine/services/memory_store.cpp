// In-memory progress store: one ordered map from key to an int or a string.
#include "engine/services/memory_store.h"

namespace eng {

int32_t MemoryStore::get_int(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return 0;
  const auto* value = std::get_if<int32_t>(&it->second);
  return value ? *value : 0;
}

std::string MemoryStore::get_string(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const auto* value = std::get_if<std::string>(&it->second);
  return value ? *value : std::string();
}

void MemoryStore::set_int(std::string_view key, int32_t value) { put(key, value); }

void MemoryStore::set_string(std::string_view key, std::string_view value) {
  put(key, std::string(value));
}

void MemoryStore::put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void MemoryStore::remove(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

bool MemoryStore::has(std::string_view key) { return values_.find(key) != values_.end(); }

std::vector<std::string> MemoryStore::keys() {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void MemoryStore::begin_transaction() {
  if (depth_++ == 0) snapshot_ = values_;
}

bool MemoryStore::commit_transaction() {
  if (depth_ == 0) return false;
  if (--depth_ > 0) return !doomed_;
  const bool kept = !doomed_;
  if (doomed_) values_ = snapshot_;  // an inner scope gave up: nothing of the action stays
  doomed_ = false;
  snapshot_.clear();
  return kept;
}

void MemoryStore::rollback_transaction() {
  if (depth_ == 0) return;
  // An inner scope that rolls back undoes the whole action: the outer commit keeps nothing.
  values_ = snapshot_;
  doomed_ = --depth_ > 0;
  if (depth_ == 0) snapshot_.clear();
}

}  // namespace eng
