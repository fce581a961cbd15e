// Which texts may be handed to the desktop's opener.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

// True for the code points with the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// The text without Unicode white space at either end. Ill-formed UTF-8 is
// never white space, so it is kept.
std::string_view trim_unicode_white_space(std::string_view text);

// The trimmed text when it is an absolute URL (scheme ":" rest, the rest not
// empty) whose scheme is not file in any letter case; nothing for an empty
// text, a local path, a text that begins with "-" (it could read as an option)
// or one holding a NUL (it could not be passed on whole as one argument).
std::optional<std::string> accepted_open_target(std::string_view text);

}  // namespace tavro
