// UTF-8 checks for text from outside (script lines, file names, stored strings) before it
// reaches the log, a JSON dump or a screen.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// True when text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF). When it is not, *bad_at (if given) is the offset of the first bad byte.
bool is_valid_utf8(std::string_view text, size_t* bad_at = nullptr);

// text with every byte that does not start or continue a well-formed character replaced by
// U+FFFD; valid text comes back unchanged.
std::string valid_utf8(std::string_view text);

// A name for one log line: valid UTF-8 as above, with control characters (tabs and line
// breaks included) and backslashes written as \xNN, so a file name cannot forge a line.
std::string printable_name(std::string_view text);

}  // namespace eng
