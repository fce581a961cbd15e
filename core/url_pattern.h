// URL patterns of the one shape the access policy uses:
// "scheme://host/*" and "scheme://*.host/*", optionally with a port.
// Matching gives the URL Pattern standard's results for that shape: the
// scheme and host must agree, a pattern without a port accepts only the
// scheme's default port, and any path, query and fragment match.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/url.h"

namespace tavro {

struct UrlPattern {
  std::string scheme;
  std::string host;            // lower-cased, as the URL parser gives hosts
  bool any_subdomain = false;  // "*." before the host: the host must follow a dot
  std::optional<std::uint16_t> port;
  bool operator==(const UrlPattern&) const = default;
};

// Absent when the text is not of the shape above.
std::optional<UrlPattern> parse_url_pattern(std::string_view text);

bool url_pattern_matches(const UrlPattern& pattern, const Url& url);

// A text that is not an absolute URL matches nothing.
bool url_pattern_matches(const UrlPattern& pattern, std::string_view url_text);

}  // namespace tavro
