#include "core/url_pattern.h"

namespace tavro {

std::optional<UrlPattern> parse_url_pattern(std::string_view text) {
  constexpr std::string_view kAnyPath = "/*";
  constexpr std::string_view kSeparator = "://";
  constexpr std::string_view kAnyLabels = "*.";
  if (!text.ends_with(kAnyPath)) return std::nullopt;
  text.remove_suffix(kAnyPath.size());
  const std::size_t separator = text.find(kSeparator);
  if (separator == std::string_view::npos) return std::nullopt;
  std::string_view authority = text.substr(separator + kSeparator.size());
  UrlPattern pattern;
  if (authority.starts_with(kAnyLabels)) {
    pattern.any_subdomain = true;
    authority.remove_prefix(kAnyLabels.size());
  }
  // The rest is literal: the URL parser checks it and writes it the way it
  // writes the URLs the pattern will be tested against.
  if (authority.empty() || authority.find_first_of("*/?#@\\") != std::string_view::npos) return std::nullopt;
  std::string literal(text.substr(0, separator));
  literal += kSeparator;
  literal += authority;
  literal += '/';
  const auto url = parse_absolute_url(literal);
  if (!url || !url->has_authority || url->host.empty()) return std::nullopt;
  pattern.scheme = url->scheme;
  pattern.host = url->host;
  pattern.port = url->port;
  return pattern;
}

bool url_pattern_matches(const UrlPattern& pattern, const Url& url) {
  if (url.scheme != pattern.scheme || url.port != pattern.port) return false;
  if (!pattern.any_subdomain) return url.host == pattern.host;
  // The wildcard takes any text before the dot, as a pattern's "*" does.
  return url.host.size() > pattern.host.size() && url.host.ends_with(pattern.host) &&
         url.host[url.host.size() - pattern.host.size() - 1] == '.';
}

bool url_pattern_matches(const UrlPattern& pattern, std::string_view url_text) {
  const auto url = parse_absolute_url(url_text);
  return url && url_pattern_matches(pattern, *url);
}

}  // namespace tavro
