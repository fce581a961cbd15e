// JSON text as the native side writes it into scripts evaluated in web views.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro {

// One step of decoding UTF-8 at a byte offset. An ill-formed sequence yields
// valid == false and covers its maximal well-formed prefix (at least one byte),
// so each ill-formed piece is replaced once, as the WHATWG decoder does.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool valid = false;
};
// offset must be below text.size().
Utf8Step decode_utf8(std::string_view text, std::size_t offset);

// True when the bytes are well-formed UTF-8 (no overlongs, surrogates or
// code points above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The text as a JSON string literal: quote and backslash escaped, \b \t \n \f \r
// as short escapes, other characters below U+0020 as \u00xx, everything else as
// itself in UTF-8. A byte that is not part of well-formed UTF-8 becomes U+FFFD,
// so the script handed to the engine is always valid UTF-8.
std::string json_string_literal(std::string_view text);
void append_json_string_literal(std::string& out, std::string_view text);

// The value without white space between tokens, object members in byte order
// of their keys at every level, strings as json_string_literal writes them,
// integers as integers and doubles in their shortest round-trip form. Walks
// the value without recursion, so any nesting depth is safe.
std::string compact_json(const nlohmann::json& value);

}  // namespace tavro
