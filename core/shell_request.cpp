#include "core/shell_request.h"

#include <cstdint>
#include <optional>

namespace tavro {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

std::optional<int> hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

struct Utf8Step {
  std::size_t length;  // bytes taken from the input
  bool valid;
};

// Reads one UTF-8 sequence at the start of `s` (not empty). An invalid one
// covers its maximal subpart, the longest prefix that could have begun a valid
// sequence, so each broken sequence gives exactly one replacement character.
// Overlong forms, surrogates and code points above U+10FFFF are invalid.
Utf8Step read_utf8(std::string_view s) {
  const auto b0 = static_cast<std::uint8_t>(s[0]);
  if (b0 < 0x80) return {1, true};
  std::size_t len = 0;
  std::uint8_t lo = 0x80;
  std::uint8_t hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= s.size()) return {i, false};
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b < lo || b > hi) return {i, false};
    lo = 0x80;
    hi = 0xBF;
  }
  return {len, true};
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  // A broken escape is stood in for by 0xFF, a byte that is never part of valid
  // UTF-8, so the second pass turns it into one replacement character.
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes.push_back(text[i]);
      continue;
    }
    const auto hi = i + 1 < text.size() ? hex_value(text[i + 1]) : std::nullopt;
    const auto lo = i + 2 < text.size() ? hex_value(text[i + 2]) : std::nullopt;
    if (hi && lo) {
      bytes.push_back(static_cast<char>(*hi * 16 + *lo));
      i += 2;
    } else {
      bytes.push_back('\xFF');
    }
  }

  std::string out;
  out.reserve(bytes.size());
  const std::string_view rest = bytes;
  for (std::size_t pos = 0; pos < rest.size();) {
    const Utf8Step step = read_utf8(rest.substr(pos));
    out += step.valid ? rest.substr(pos, step.length) : kReplacement;
    pos += step.length;
  }
  return out;
}

std::array<std::string, 4> shell_lookup_candidates(std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string name = percent_decode_lossy(request_path);
  if (name.empty()) {
    name = "index.html";
  } else if (name.front() == '/') {
    name.erase(0, 1);
  }
  return {"/" + name, "/" + name + ".html", "/" + name + "/index.html", "/index.html"};
}

std::string_view shell_content_type(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string_view ext = path.substr(dot);
  if (ext == ".html") return "text/html";
  if (ext == ".css") return "text/css";
  if (ext == ".js") return "text/javascript";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".png") return "image/png";
  return "application/octet-stream";
}

}  // namespace tavro
