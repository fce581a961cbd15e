#include <gtest/gtest.h>

#include "core/url_pattern.h"

namespace tavro {
namespace {

TEST(UrlPattern, ParsesOnlyTheSupportedShape) {
  // The host is lowercased, the leading "*." becomes the subdomain flag, and 443 is dropped as the
  // https default.
  EXPECT_EQ(parse_url_pattern("https://*.Tavro-Hub.example:443/*"),
            (UrlPattern{"https", "tavro-hub.example", true, std::nullopt}));
  EXPECT_EQ(parse_url_pattern("http://tavro-hub.example:8080/*"),
            (UrlPattern{"http", "tavro-hub.example", false, 8080}));
  const char* const refused[] = {
      "https://tavro-hub.example/",   "https://tavro-hub.example/path/*", "https://tav*ro-hub.example/*",
      "https://*/*",                  "https://*./*",                     "https:///*",
      "tavro-hub.example/*",          "https://a@tavro-hub.example/*",    "https://tavro-hub.example?x/*",
      "https://tavro-hub.example:x/*",
  };
  for (const char* text : refused) EXPECT_FALSE(parse_url_pattern(text).has_value()) << text;
}

TEST(UrlPattern, SiblingPatternsMatchLikeTheStandard) {
  const auto subdomains = parse_url_pattern("https://*.tavro-hub.example/*");
  const auto exact = parse_url_pattern("https://tavro-hub.example/*");
  ASSERT_TRUE(subdomains && exact);
  struct Case {
    const char* url;
    bool subdomains;
    bool exact;
  };
  // The subdomain pattern needs at least one extra label and never matches the bare host, while
  // the exact pattern matches only the bare host. The host is taken after the last "@". A trailing
  // dot, a lookalike suffix and a different scheme all fail, as does text in the query or
  // fragment.
  const Case cases[] = {
      {"https://tavro-hub.example", false, true},
      {"https://tavro-hub.example/", false, true},
      {"https://app.tavro-hub.example/deep/path?q=1#frag", true, false},
      {"https://a.b.tavro-hub.example/", true, false},
      {"HTTPS://APP.Tavro-Hub.Example/X", true, false},
      {"https://evil.example@tavro-hub.example/", false, true},
      // Without a port in the pattern only the default port matches.
      {"https://tavro-hub.example:443/x", false, true},
      {"https://tavro-hub.example:8443/x", false, false},
      {"https://app.tavro-hub.example:8443/", false, false},
      {"http://tavro-hub.example/", false, false},
      {"http://app.tavro-hub.example/", false, false},
      {"wss://tavro-hub.example/", false, false},
      {"https://eviltavro-hub.example/", false, false},
      {"https://tavro-hub.example.evil.example/", false, false},
      {"https://tavro-hub.example./", false, false},
      {"https://tavro-hub.example@evil.example/", false, false},
      {"https://evil.example/?next=https://tavro-hub.example/", false, false},
      {"https://evil.example/#tavro-hub.example", false, false},
      {"not a url", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(url_pattern_matches(*subdomains, c.url), c.subdomains) << c.url;
    EXPECT_EQ(url_pattern_matches(*exact, c.url), c.exact) << c.url;
  }
}

TEST(UrlPattern, PortInThePatternMustBeGiven) {
  // Once the pattern names a port, a URL without that port, even one on the https default, does
  // not match.
  const auto pattern = parse_url_pattern("https://tavro-hub.example:8443/*");
  ASSERT_TRUE(pattern);
  EXPECT_TRUE(url_pattern_matches(*pattern, "https://tavro-hub.example:8443/a"));
  EXPECT_FALSE(url_pattern_matches(*pattern, "https://tavro-hub.example/a"));
}

}  // namespace
}  // namespace tavro
