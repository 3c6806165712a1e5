// A progress store held in memory: the same semantics as the file store, nothing persisted.
// Used by the headless test fixture and by automation scripts that start from a clean slate.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/services/services.h"

namespace eng {

class MemoryStore final : public ProgressStore {
 public:
  int32_t get_int(std::string_view key) override;
  void set_int(std::string_view key, int32_t value) override;
  std::string get_string(std::string_view key) override;
  void set_string(std::string_view key, std::string_view value) override;
  void remove(std::string_view key) override;
  bool has(std::string_view key) override;
  std::vector<std::string> keys() override;  // byte order, as the file store sorts them
  // A snapshot taken at the outermost begin is put back on rollback, and at the outer end
  // of an action one of whose inner scopes rolled back (whose commit then returns false).
  void begin_transaction() override;
  bool commit_transaction() override;
  void rollback_transaction() override;

 private:
  using Value = std::variant<int32_t, std::string>;
  void put(std::string_view key, Value value);

  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, Value, std::less<>> snapshot_;
  int depth_ = 0;
  bool doomed_ = false;  // an inner scope rolled back: the outer ones end undone
};

}  // namespace eng
