// A small parser for the absolute URLs the shell meets: page URLs, links and
// action URLs. It follows the WHATWG URL rules where the policies depend on
// them (scheme and host case, default ports, IPv4 forms, special schemes).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro {

struct Url {
  std::string scheme;  // lower-cased, without ":"
  bool has_authority = false;
  // Lower-cased for special schemes (IPv4 written in dotted decimal, IPv6 in
  // brackets); other schemes keep their host as written. Empty without one.
  std::string host;
  std::optional<std::uint16_t> port;  // absent when not given or the scheme's default
  std::string path;      // "/" at least for special schemes
  std::string query;     // without "?"
  std::string fragment;  // without "#"
  bool operator==(const Url&) const = default;
};

// http, https, file, ws, wss and ftp.
bool is_special_scheme(std::string_view scheme);

// Parses an absolute URL. Text with leading or trailing blanks or control
// characters is refused: callers trim first.
std::optional<Url> parse_absolute_url(std::string_view text);

// Percent escapes decoded; a malformed escape is kept as written.
std::string percent_decode(std::string_view text);

// The value of the first parameter called name in a form-urlencoded query:
// "+" reads as a blank, then percent escapes are decoded.
std::optional<std::string> form_query_value(std::string_view query, std::string_view name);

}  // namespace tavro
