// Comparison of seen and expected values for expect, until and selector filters.
#include "engine/script/script_values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace eng {

// Decides whether a value seen in the game satisfies an operator and an expected value.
// compare_values tries parse_number on both sides, then hands ordered either two doubles or the
// two original texts. It also passes its own verdict on equality, so tolerance stays out of
// ordered.
std::optional<CompareOp> parse_compare_op(std::string_view t) {
  if (t == "==") return CompareOp::Equal;
  if (t == "!=") return CompareOp::NotEqual;
  if (t == "<") return CompareOp::Less;
  if (t == "<=") return CompareOp::LessEqual;
  if (t == ">") return CompareOp::Greater;
  if (t == ">=") return CompareOp::GreaterEqual;
  if (t == "contains") return CompareOp::Contains;
  return std::nullopt;
}

std::optional<double> parse_number(std::string_view text) {
  // strtod would skip leading white space, so it is refused here.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Stopping early rejects "12px"; the finite check rejects "nan" and an overflowing "1e999".
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

namespace {
template <class T>
bool ordered(const T& a, CompareOp op, const T& b, bool equal) {
  switch (op) {
    case CompareOp::Equal: return equal;
    case CompareOp::NotEqual: return !equal;
    case CompareOp::Less: return !equal && a < b;
    case CompareOp::LessEqual: return equal || a < b;
    case CompareOp::Greater: return !equal && a > b;
    case CompareOp::GreaterEqual: return equal || a > b;
    case CompareOp::Contains: break;
  }
  return false;
}
}  // namespace

bool compare_values(std::string_view seen, CompareOp op, std::string_view expected) {
  if (op == CompareOp::Contains) return seen.find(expected) != std::string_view::npos;
  const auto a = parse_number(seen), b = parse_number(expected);
  if (a && b) {
    // The floor of 1.0 keeps the tolerance at 1e-6 near zero; 2000000 and 2000001 differ by 1,
    // within about 2, so < fails.
    const double scale = std::max({1.0, std::abs(*a), std::abs(*b)});
    return ordered(*a, op, *b, std::abs(*a - *b) <= 1e-6 * scale);
  }
  // Character order applies here: "10" < "9a" holds.
  return ordered(seen, op, expected, seen == expected);
}

}  // namespace eng
