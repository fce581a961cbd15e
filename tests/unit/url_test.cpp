/*
 * Checks parse_absolute_url, which splits a URL into the Url fields in table order: scheme,
 * whether "//" introduced an authority, host, port, path, query and fragment. The table shows the
 * normalisation applied along the way. The file also checks form_query_value, which extracts the
 * first parameter with a given name from a query, form-decoded.
 */
#include <gtest/gtest.h>

#include "core/url.h"

namespace tavro {
namespace {

TEST(UrlParser, SplitsAndNormalisesAbsoluteUrls) {
  struct Case {
    const char* text;
    Url want;
  };
  const Case cases[] = {
      {"https://Portal.Tavro.Example/Shop-Admin.html?a=1&b=2#product-edit/5",
       {"https", true, "portal.tavro.example", {}, "/Shop-Admin.html", "a=1&b=2", "product-edit/5"}},
      {"HTTPS://tavro-hub.example", {"https", true, "tavro-hub.example", {}, "/", "", ""}},
      // A default port is no port; another one is kept.
      {"https://tavro-hub.example:443/x", {"https", true, "tavro-hub.example", {}, "/x", "", ""}},
      {"https://tavro-hub.example:8443/x", {"https", true, "tavro-hub.example", 8443, "/x", "", ""}},
      {"http://localhost:80/", {"http", true, "localhost", {}, "/", "", ""}},
      {"http://localhost:8080/index.html", {"http", true, "localhost", 8080, "/index.html", "", ""}},
      {"https://tavro-hub.example:/", {"https", true, "tavro-hub.example", {}, "/", "", ""}},
      // Credentials are dropped: only what follows the last "@" is the host.
      {"https://user:pw@tavro-hub.example/", {"https", true, "tavro-hub.example", {}, "/", "", ""}},
      {"https://tavro-hub.example@evil.example/", {"https", true, "evil.example", {}, "/", "", ""}},
      {"https://a@b@evil.example/", {"https", true, "evil.example", {}, "/", "", ""}},
      {"http://[::1]:3000/x", {"http", true, "[::1]", 3000, "/x", "", ""}},
      {"http://[FE80::1]/", {"http", true, "[fe80::1]", {}, "/", "", ""}},
      // Numeric hosts are IPv4 addresses in any of their spellings.
      {"http://127.1/", {"http", true, "127.0.0.1", {}, "/", "", ""}},
      {"http://0x7F.0.0.1/", {"http", true, "127.0.0.1", {}, "/", "", ""}},
      {"http://2130706433/", {"http", true, "127.0.0.1", {}, "/", "", ""}},
      {"http://0177.0.0.01/", {"http", true, "127.0.0.1", {}, "/", "", ""}},
      {"https://tav%52o-hub.example/", {"https", true, "tavro-hub.example", {}, "/", "", ""}},
      // Special URLs: any slashes before the host, backslashes as slashes, dot segments resolved.
      {"https:tavro-hub.example/x", {"https", true, "tavro-hub.example", {}, "/x", "", ""}},
      {"https:///tavro-hub.example/x", {"https", true, "tavro-hub.example", {}, "/x", "", ""}},
      {"https://a\\b/c", {"https", true, "a", {}, "/b/c", "", ""}},
      {"https://h/a/../b/./c/%2e%2E/d", {"https", true, "h", {}, "/b/d", "", ""}},
      {"https://h/a/..", {"https", true, "h", {}, "/", "", ""}},
      {"https://h/?q#f?g", {"https", true, "h", {}, "/", "q", "f?g"}},
      {"ht\ttps://h/a\nb", {"https", true, "h", {}, "/ab", "", ""}},
      {"file:///tmp/a.html", {"file", true, "", {}, "/tmp/a.html", "", ""}},
      {"file://localhost/tmp/a.html", {"file", true, "", {}, "/tmp/a.html", "", ""}},
      {"file:/tmp/a.html", {"file", false, "", {}, "/tmp/a.html", "", ""}},
      // Other schemes: an authority only after "//", the host as written.
      {"tavro-action://open-url?url=x", {"tavro-action", true, "open-url", {}, "", "url=x", ""}},
      {"myrtalune-action://Switch-Portal?url=pay", {"myrtalune-action", true, "Switch-Portal", {}, "", "url=pay", ""}},
      {"tavro://localhost/index.html", {"tavro", true, "localhost", {}, "/index.html", "", ""}},
      {"tavro-action:open-url?url=x", {"tavro-action", false, "", {}, "open-url", "url=x", ""}},
      {"mailto:someone@example.com", {"mailto", false, "", {}, "someone@example.com", "", ""}},
      {"about:blank", {"about", false, "", {}, "blank", "", ""}},
  };
  for (const auto& c : cases) {
    const auto url = parse_absolute_url(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    EXPECT_EQ(*url, c.want) << c.text;
  }
}

TEST(UrlParser, RefusesWhatIsNotAnAbsoluteUrl) {
  // Refused inputs include leading or trailing spaces and control characters, text with no scheme
  // or a scheme that starts with a digit, an empty host, and forbidden host characters even when
  // percent-encoded. Also refused: a bad port or one above 65535, unbalanced brackets, IPv4 parts
  // out of range, five parts, "09" read as octal, and a port on a file URL.
  const char* const cases[] = {
      "",
      " https://h/",
      "https://h/ ",
      "\x01https://h/",
      "/relative/path",
      "no-colon",
      "://h/",
      "1http://h/",
      "ht tp://h/",
      "https://",
      "https:",
      "https://user@/",
      "https://a b/",
      "https://a<b/",
      "https://a%20b/",
      "https://h:port/",
      "https://h:70000/",
      "http://[::1/",
      "http://[::1]x/",
      "http://[zz]/",
      "http://256.0.0.1/",
      "http://1.2.3.4.5/",
      "http://1.2.3.09/",
      "file://host:21/x",
      "tavro-action://open url?url=x",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(parse_absolute_url(text).has_value()) << text;
  }
}

TEST(FormQuery, FirstParameterOfTheNameDecoded) {
  struct Case {
    const char* query;
    std::optional<std::string> want;
  };
  // Plus means space and %2B means a plus sign. Invalid escapes are kept as written. The parameter
  // name is decoded before it is compared, so "u%72l" matches. Names must match exactly and in
  // case. A name without "=" gives an empty value, and the first match wins.
  const Case cases[] = {
      {"url=https%3A%2F%2Fexample.com%2Fa%3Fb%3D1", "https://example.com/a?b=1"},
      {"url=first&url=second", "first"},
      {"x=1&url=a+b", "a b"},
      {"url=a%2Bb", "a+b"},
      {"url=100%&url2=%zz%4", "100%"},
      {"url=%zz%4", "%zz%4"},
      {"url=%e0%a6%95", "\xE0\xA6\x95"},
      {"url=a=b", "a=b"},
      {"url=", ""},
      {"url", ""},
      {"&&url=x&", "x"},
      {"u%72l=x", "x"},
      {"urls=x&xurl=y", std::nullopt},
      {"URL=x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form_query_value(c.query, "url"), c.want) << c.query;
  }
}

}  // namespace
}  // namespace tavro
