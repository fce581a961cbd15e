/*
 * Checks accepted_open_target, which trims Unicode white space from both ends and returns the text
 * only if it then starts with a scheme other than file. It also tests trim_unicode_white_space on
 * its own.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/open_target.h"

namespace tavro {
namespace {

using namespace std::string_literals;

TEST(AcceptedOpenTarget, TrimsUnicodeWhiteSpaceAndRefusesLocalTargets) {
  struct Case {
    std::string text;
    std::optional<std::string> want;
  };
  const std::string url = "https://example.com/a?b=c#d";
  // Accepted text starts with a letter, then letters, digits, +, - or ., then a colon and at least
  // one more character. Refused are paths, bare hosts, text starting with a hyphen or a digit, a
  // space inside the scheme, an empty remainder, any NUL byte, and file in any case.
  const Case cases[] = {
      {url, url},
      {"  " + url + " \n", url},
      {"\t\r\n\v\f" + url + "\r\n", url},
      {"\u0085\u00A0\u1680" + url + "\u2000\u2005\u200A", url},
      {"\u2028\u2029\u202F\u205F\u3000" + url + "\u3000", url},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"tel:+8801712345678", "tel:+8801712345678"},
      {"web+x-1.2:rest", "web+x-1.2:rest"},
      {"https://example.com/a b", "https://example.com/a b"},  // inner white space is the opener's to judge
      {"\u200B" + url, std::nullopt},  // zero-width space is not white space: no scheme then
      {"", std::nullopt},
      {" \t\n\u00A0\u3000", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"./report.pdf", std::nullopt},
      {"~/notes", std::nullopt},
      {"example.com/path", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"FILE:///etc/passwd", std::nullopt},
      {"  FiLe:relative", std::nullopt},
      {"-https://example.com", std::nullopt},
      {" --help", std::nullopt},
      {"1http://example.com", std::nullopt},
      {"https:", std::nullopt},
      {":nothing", std::nullopt},
      {"https://example.com/\0x"s, std::nullopt},
      {"ht tp://example.com", std::nullopt},
      {"\xC2" + url, std::nullopt},  // a broken byte is not trimmed away
  };
  for (const auto& c : cases) {
    EXPECT_EQ(accepted_open_target(c.text), c.want) << '"' << c.text << '"';
  }
}

TEST(TrimUnicodeWhiteSpace, KeepsInnerTextAndIllFormedBytes) {
  // Only whole, well-formed white space characters at the ends are removed, while inner white
  // space and stray or truncated bytes stay.
  EXPECT_EQ(trim_unicode_white_space("\u3000a \u00A0b\u2029"), "a \u00A0b");
  EXPECT_EQ(trim_unicode_white_space(" \xFF "), "\xFF");
  EXPECT_EQ(trim_unicode_white_space("\xE3\x80"), "\xE3\x80");  // truncated U+3000 is not white space
  EXPECT_EQ(trim_unicode_white_space("   "), "");
}

}  // namespace
}  // namespace tavro
