/*
 * Parses an absolute URL in a fixed order: it refuses blank ends, drops tabs and line breaks, then
 * reads the scheme, cuts off the fragment and query, reads the authority's host and port, and
 * finally the path. Hosts of special schemes are percent-decoded and lower-cased, and rewritten in
 * dotted decimal when they end in a number. Other hosts are only checked for forbidden characters.
 * Paths starting with "/" have their dot segments resolved, while query and fragment are stored
 * undecoded. percent_decode and form_query_value are separate helpers for reading query texts.
 */
#include "core/url.h"

#include <vector>

namespace tavro {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Every byte up to 0x20, which covers the control characters and the space; 0x7F is not included.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// Returns -1 for a non-hex character; callers test digit < 0 or digit >= radix.
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Ports equal to these are dropped from parsed URLs. file and non-special schemes have no default,
// so a port given for them is always kept.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Characters that can never appear in a host, with or without a scheme of
// its own; domains of special schemes refuse a few more.
bool forbidden_in_host(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Adds the remaining controls, DEL and '%'. The check runs after percent-decoding, so a '%' here
// is an escape that did not decode, or one that decoded to '%'.
bool forbidden_in_domain(char c) {
  const auto u = static_cast<unsigned char>(c);
  return forbidden_in_host(c) || u < 0x20 || u == 0x7F || c == '%';
}

// One part of an IPv4 address in decimal, octal ("0" prefix) or hex ("0x").
// Values above 32 bits fail, as no address part may exceed them.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view part) {
  // A lone "0x" passes the prefix test and leaves no digits, so it reads as 0. "08" fails because
  // 8 is not an octal digit.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && lower(part[1]) == 'x') {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = hex_value(c);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the 64-bit value is at most 0xFFFFFFFF * 16 + 15 and cannot
    // overflow.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  return value;
}

// Always returns at least one part: an empty text gives one empty part, and "a." gives "a" and "".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

// A domain whose last label is a number is an IPv4 address, so that
// "127.1" and "0x7f.0.0.1" name the same host as "127.0.0.1".
bool ends_in_number(std::string_view domain) {
  auto parts = split(domain, '.');
  // A trailing dot, as in "example.com.", is ignored; an empty domain gives a single empty part
  // and is not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // An all-decimal label counts even when it is too large for 32 bits, so parse_ipv4 then refuses
  // the whole host.
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  // Otherwise hex and octal forms count: "com" fails because 'c' is no decimal digit, while "0x7f"
  // passes.
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view domain) {
  auto parts = split(domain, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  // More than four parts cannot form an address; an empty middle part, as in "1..2", fails in
  // parse_ipv4_number.
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last_limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  // Each earlier number takes one byte from the top down: number i is shifted left by 8 * (3 - i).
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

std::optional<std::string> parse_ipv6(std::string_view bracketed) {
  // Checks only that the text between the brackets holds a colon and nothing but hex digits,
  // colons and dots. The bracketed text is returned lower-cased, not rewritten into another form.
  const std::string_view inside = bracketed.substr(1, bracketed.size() - 2);
  if (inside.find(':') == std::string_view::npos) return std::nullopt;
  if (inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) return std::nullopt;
  return to_lower(bracketed);
}

std::optional<std::string> parse_host(std::string_view text, bool special) {
  if (!text.empty() && text.front() == '[') {
    if (text.size() < 2 || text.back() != ']') return std::nullopt;
    return parse_ipv6(text);
  }
  // Non-special hosts are kept as written, letter case included, once no forbidden character is
  // found.
  if (!special) {
    for (char c : text) {
      if (forbidden_in_host(c)) return std::nullopt;
    }
    return std::string(text);
  }
  // Special hosts are compared after decoding and lower-casing, so "EXAMPLE.com" and "example.com"
  // give the same host.
  std::string domain = to_lower(percent_decode(text));
  if (domain.empty()) return std::nullopt;
  for (char c : domain) {
    if (forbidden_in_domain(c)) return std::nullopt;
  }
  // A host that ends in a number must be a valid IPv4 form, or the URL fails: "1.2.3.4.5" is
  // refused, not kept as a domain.
  if (ends_in_number(domain)) return parse_ipv4(domain);
  return domain;
}

// Splits "host[:port]" and checks both; the port is dropped when it is the
// scheme's default.
bool parse_host_and_port(std::string_view text, bool special, Url& url) {
  std::string_view host_text = text;
  std::string_view port_text;
  bool has_port = false;
  // A bracketed host ends at "]", so the colons of an IPv6 address are not read as the port
  // separator; anything after "]" must be ":" and a port.
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    host_text = text.substr(0, close + 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port_text = rest.substr(1);
      has_port = true;
    }
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    host_text = text.substr(0, colon);
    port_text = text.substr(colon + 1);
    has_port = true;
  }
  if (host_text.empty()) {
    // Special schemes other than file need a host; others may go without.
    if (special && url.scheme != "file") return false;
    if (has_port) return false;
    url.host.clear();
    return true;
  }
  auto host = parse_host(host_text, special);
  if (!host) return false;
  url.host = std::move(*host);
  if (url.scheme == "file" && url.host == "localhost") url.host.clear();
  if (has_port && !port_text.empty()) {
    if (url.scheme == "file") return false;
    std::uint32_t value = 0;
    for (char c : port_text) {
      if (!is_digit(c)) return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      // Tested per digit, so "65536" fails. Leading zeros are allowed: "080" gives 80.
      if (value > 65535) return false;
    }
    // Comparing the optional default with the value keeps the port whenever the scheme has no
    // default; for http, 80 is dropped and 8080 is kept.
    if (default_port(url.scheme) != value) url.port = static_cast<std::uint16_t>(value);
  }
  return true;
}

// Escaped dots count in any letter case, so "%2E", ".%2e" and "%2E%2E" are all dot segments.
bool is_single_dot(std::string_view segment) { return segment == "." || to_lower(segment) == "%2e"; }

bool is_double_dot(std::string_view segment) {
  const std::string s = to_lower(segment);
  return s == ".." || s == ".%2e" || s == "%2e." || s == "%2e%2e";
}

// Resolves "." and ".." segments of a path that starts with "/".
std::string remove_dot_segments(std::string_view path) {
  // The leading "/" is skipped before splitting, so "/a/b" gives "a" and "b"; a trailing "/" gives
  // a final empty segment, which is kept.
  const auto segments = split(path.substr(1), '/');
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const bool last = i + 1 == segments.size();
    // A ".." never climbs above the root, and as the last segment it leaves an empty one so the
    // path ends in "/". So "/a/b/.." gives "/a/" and "/../x" gives "/x".
    if (is_double_dot(segments[i])) {
      if (!out.empty()) out.pop_back();
      if (last) out.emplace_back();
    } else if (is_single_dot(segments[i])) {
      if (last) out.emplace_back();
    } else {
      out.push_back(segments[i]);
    }
  }
  std::string result;
  for (std::string_view segment : out) {
    result += '/';
    result += segment;
  }
  return result.empty() ? "/" : result;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ws" || scheme == "wss" ||
         scheme == "ftp";
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' is decoded only when two hex digits follow it, so "%4" and "%zz" are copied unchanged;
    // i + 2 < size still lets an escape end the text.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::optional<std::string> form_query_value(std::string_view query, std::string_view name) {
  for (std::string_view pair : split(query, '&')) {
    // Empty pairs from "&&" or a trailing "&" are skipped, and a pair without "=" has an empty
    // value.
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    std::string key(pair.substr(0, equals));
    std::string value(equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1));
    // '+' becomes a blank before decoding, so a literal plus must arrive as "%2B": "x+y%2B" gives
    // "x y+".
    for (char& c : key) c = c == '+' ? ' ' : c;
    for (char& c : value) c = c == '+' ? ' ' : c;
    // Keys are compared after decoding, and the first match wins, so a repeated name gives its
    // first value.
    if (percent_decode(key) == name) return percent_decode(value);
  }
  return std::nullopt;
}

std::optional<Url> parse_absolute_url(std::string_view text) {
  if (text.empty() || is_c0_or_space(text.front()) || is_c0_or_space(text.back())) return std::nullopt;
  // Tabs and line breaks inside a URL are dropped, as browsers do.
  std::string input;
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r') input += c;
  }
  std::string_view rest = input;

  const std::size_t colon = rest.find(':');
  // The scheme must start with a letter, and a text without a colon is not absolute. "C:\x" parses
  // with scheme "c" and the non-special path "\x".
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(rest[0])) return std::nullopt;
  for (char c : rest.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  Url url;
  url.scheme = to_lower(rest.substr(0, colon));
  rest.remove_prefix(colon + 1);
  const bool special = is_special_scheme(url.scheme);

  // Fragment first, then query: "#" ends the query, "?" inside a fragment is text.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }

  // Backslashes count as slashes only in special URLs.
  auto is_slash = [special](char c) { return c == '/' || (special && c == '\\'); };
  // The path starts as the whole remainder and is replaced by what follows the authority when
  // there is one.
  std::string path(rest);
  if (special && url.scheme != "file") {
    // Any number of slashes may stand before the host of a special URL.
    std::size_t start = 0;
    while (start < rest.size() && is_slash(rest[start])) ++start;
    // Because of this, "http:example.com" gets the host example.com, and every special URL except
    // file has an authority.
    rest.remove_prefix(start);
    url.has_authority = true;
  } else if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
    rest.remove_prefix(2);
    url.has_authority = true;
  }
  if (url.has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    // The authority runs to the first slash, or the first backslash in special URLs; query and
    // fragment are already cut off.
    std::string_view authority = rest.substr(0, end);
    // Credentials are never looked at; only the host and port remain.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
      // rfind makes the last "@" end the credentials, so in "a@b@host" the host is "host"; an "@"
      // with nothing after it fails.
      authority.remove_prefix(at + 1);
      if (authority.empty()) return std::nullopt;
    }
    if (!parse_host_and_port(authority, special, url)) return std::nullopt;
    path = std::string(rest.substr(end));
  }

  if (special) {
    for (char& c : path) c = c == '\\' ? '/' : c;
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    url.path = remove_dot_segments(path);
  } else if (!path.empty() && path.front() == '/') {
    url.path = remove_dot_segments(path);
  } else {
    url.path = std::move(path);
  }
  return url;
}

}  // namespace tavro
