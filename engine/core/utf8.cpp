// UTF-8 validation and repair.
#include "engine/core/utf8.h"

#include <fmt/format.h>

namespace eng {

namespace {

// Length of the well-formed character that starts text[at], or 0 when there is none.
size_t char_length(std::string_view text, size_t at) {
  // The bytes are compared as unsigned, because a plain char may be signed and would make bytes
  // from 0x80 up negative.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(at);
  if (b0 < 0x80) return 1;
  // The lead byte alone decides the length. 0x80 to 0xC1 and 0xF5 to 0xFF match no branch and give
  // 0.
  size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 == 0xE0) n = 3, lo = 0xA0;
  else if (b0 >= 0xE1 && b0 <= 0xEC) n = 3;
  else if (b0 == 0xED) n = 3, hi = 0x9F;  // no surrogates
  else if (b0 >= 0xEE && b0 <= 0xEF) n = 3;
  else if (b0 == 0xF0) n = 4, lo = 0x90;
  else if (b0 >= 0xF1 && b0 <= 0xF3) n = 4;
  else if (b0 == 0xF4) n = 4, hi = 0x8F;  // nothing past U+10FFFF
  else return 0;
  // This has to come before later bytes are read: a character cut off by the end of the text
  // counts as malformed.
  if (at + n > text.size()) return 0;
  if (byte(at + 1) < lo || byte(at + 1) > hi) return 0;
  for (size_t i = 2; i < n; ++i)
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  return n;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

bool is_valid_utf8(std::string_view text, size_t* bad_at) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = char_length(text, i);
    if (n == 0) {
      if (bad_at) *bad_at = i;
      return false;
    }
    i += n;
  }
  return true;
}

std::string valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size();) {
    const size_t n = char_length(text, i);
    if (n == 0) {
      out += kReplacement;
      // Only one byte is skipped, so a good character right after a broken one survives: E2 82 41
      // gives two replacements and then A.
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string printable_name(std::string_view text) {
  const std::string valid = valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (const char c : valid) {
    const auto b = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass through, as valid_utf8 has already checked them. Escaping the
    // backslash keeps a name that literally contains \x0a distinct from one with a line break.
    if (b < 0x20 || b == 0x7F || c == '\\') fmt::format_to(std::back_inserter(out), "\\x{:02x}", b);
    else out += c;
  }
  return out;
}

}  // namespace eng
