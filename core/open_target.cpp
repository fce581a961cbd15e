/*
 * Decides whether text may be handed on as a URL to open. It trims Unicode white space, then
 * requires a scheme, a colon and more text after it, and refuses file, a leading '-' and embedded
 * NUL bytes. The trim walks the text with decode_utf8, so ill-formed bytes count as content and
 * are kept.
 */
#include "core/open_target.h"

#include "core/json_text.h"

namespace tavro {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // b must already be lowercase; only a is folded.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// Length of the URL scheme at the start of the text, or 0 when there is none.
std::size_t scheme_length(std::string_view text) {
  if (text.empty() || !is_alpha(text[0])) return 0;
  std::size_t i = 1;
  while (i < text.size() && (is_alpha(text[i]) || is_digit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) {
    ++i;
  }
  return i;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  // Decoding runs forwards only, so remember where the last non-space ends.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = decode_utf8(text, i);
    if (!step.valid || !is_unicode_white_space(step.code_point)) {
      if (begin == text.size()) begin = i;
      // An ill-formed byte counts as content, so it is never trimmed.
      end = i + step.length;
    }
    i += step.length;
  }
  // Empty or all-white-space text leaves begin at size and end at 0, which gives an empty view.
  if (begin >= end) return {};
  return text.substr(begin, end - begin);
}

std::optional<std::string> accepted_open_target(std::string_view text) {
  const std::string_view trimmed = trim_unicode_white_space(text);
  if (trimmed.empty() || trimmed.front() == '-') return std::nullopt;
  if (trimmed.find('\0') != std::string_view::npos) return std::nullopt;
  const std::size_t scheme = scheme_length(trimmed);
  // Something must follow the colon: "mailto:" is refused and "mailto:a" is accepted.
  if (scheme == 0 || scheme + 1 >= trimmed.size() || trimmed[scheme] != ':') return std::nullopt;
  if (equals_ignoring_ascii_case(trimmed.substr(0, scheme), "file")) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace tavro
