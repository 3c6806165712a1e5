// Pieces the whole automation language shares: the error a command fails with, and how a
// value seen in the game is compared with the one a script expects.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace eng {

// A command that cannot run: a bad selector, a missing field, a parse error. The runner
// reports it with the script's name, the line and the command.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };

// "==", "!=", "<", "<=", ">", ">=", "contains"; nullopt for anything else.
std::optional<CompareOp> parse_compare_op(std::string_view text);

// Numbers compare as numbers (equal within a millionth) when both sides read as numbers;
// otherwise the texts compare. contains always looks for the expected text in the seen one.
bool compare_values(std::string_view seen, CompareOp op, std::string_view expected);

// The whole text read as a finite number, or nullopt.
std::optional<double> parse_number(std::string_view text);

}  // namespace eng
