/*
 * Builds the application's one grant from two origins and checks each bridge call against it.
 * make_access_policy derives https patterns for the sibling host. access_allowed then sorts the
 * command into an application command, a refused built-in or a permitted built-in, and checks the
 * page origin and the view labels.
 */
#include "core/access_policy.h"

#include <algorithm>

namespace tavro {
namespace {

// Labels are matched with "*" standing for any run of characters.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
  // An empty pattern matches only empty text, so "ab" does not match "abc".
  if (pattern.empty()) return text.empty();
  if (pattern.front() == '*') {
    // A star tries every split, from matching nothing up to the whole rest; "*" alone matches any
    // label, the empty one included.
    for (std::size_t skip = 0; skip <= text.size(); ++skip) {
      if (wildcard_matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && text.front() == pattern.front() && wildcard_matches(pattern.substr(1), text.substr(1));
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [label](const std::string& p) { return wildcard_matches(p, label); });
}

}  // namespace

std::optional<AccessPolicy> make_access_policy(std::string_view sibling_origin, std::string_view local_origin) {
  const auto sibling = parse_absolute_url(sibling_origin);
  const auto local = parse_absolute_url(local_origin);
  if (!sibling || sibling->host.empty() || !local || local->host.empty()) return std::nullopt;
  const auto subdomains = parse_url_pattern("https://*." + sibling->host + "/*");
  const auto exact = parse_url_pattern("https://" + sibling->host + "/*");
  if (!subdomains || !exact) return std::nullopt;
  return AccessPolicy{
      .local_scheme = local->scheme,
      .local_host = local->host,
      .sibling_host = sibling->host,
      .remote_sources = {*subdomains, *exact},
      .window_patterns = {"main"},
      .webview_patterns = {"*"},
  };
}

bool is_builtin_operation(std::string_view command) {
  // A prefix match, so an unlisted "window.anything" also counts as built-in and can never take
  // the application-command path.
  return std::ranges::any_of(kBuiltinPrefixes, [command](std::string_view p) { return command.starts_with(p); });
}

bool is_permitted_builtin(std::string_view command) {
  return std::ranges::find(kPermittedBuiltins, command) != kPermittedBuiltins.end();
}

bool is_local_page(const AccessPolicy& policy, std::string_view page_url) {
  const auto url = parse_absolute_url(page_url);
  return url && url->scheme == policy.local_scheme && url->host == policy.local_host;
}

bool access_allowed(const AccessPolicy& policy, const CallerInfo& caller) {
  const bool local = is_local_page(policy, caller.page_url);
  // For application commands the origin alone decides; no view label is checked.
  if (!is_builtin_operation(caller.command)) return local;
  // A built-in name outside the permitted list is refused for every page, local ones too.
  if (!is_permitted_builtin(caller.command)) return false;
  // A remote pattern speaks for remote pages only.
  const bool source_matches =
      local || std::ranges::any_of(policy.remote_sources, [&caller](const UrlPattern& p) {
        return url_pattern_matches(p, caller.page_url);
      });
  // Either label is enough; the "*" web view pattern set by make_access_policy makes this true for
  // every call.
  const bool view_matches =
      any_matches(policy.webview_patterns, caller.webview_label) || any_matches(policy.window_patterns, caller.window_label);
  return source_matches && view_matches;
}

// For example "Command window.close not allowed by ACL".
std::string refusal_text(std::string_view command) {
  std::string text = "Command ";
  text += command;
  text += " not allowed by ACL";
  return text;
}

}  // namespace tavro
