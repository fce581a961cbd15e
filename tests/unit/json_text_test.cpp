/*
 * Checks the JSON text helpers. json_string_literal must quote a byte string as a JSON string that
 * escapes only quotes, backslashes and control characters. It must also replace ill-formed UTF-8
 * so that its output always validates, and it must parse back to the original text. compact_json
 * must print a parsed value with no white space, object keys sorted by raw bytes, and numbers
 * exactly as they were parsed. Its doubles must read back unchanged, and very deep nesting must
 * print correctly.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/json_text.h"

namespace tavro {
namespace {

using namespace std::string_literals;

TEST(JsonStringLiteral, EscapesOnlyWhatJsonRequires) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"admin", R"("admin")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\path)", R"("C:\\path")"},
      {"'single'", R"("'single'")"},
      {"a/b", R"("a/b")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\0"s, R"("\u0000")"},
      {"\x01\x1f\x0b", R"("\u0001\u001f\u000b")"},
      {"\x7f", "\"\x7f\""},
      {"\u2028\u2029", "\"\u2028\u2029\""},  // legal inside JS string literals
      {"নাম: রহিম, ০১৭১২৩৪৫৬৭৮", "\"নাম: রহিম, ০১৭১২৩৪৫৬৭৮\""},
      {"\U0001F451", "\"\U0001F451\""},
  };
  // Streaming c.want names the failing case, because the input itself may hold unprintable bytes.
  for (const auto& c : cases) EXPECT_EQ(json_string_literal(c.text), c.want) << c.want;
}

TEST(JsonStringLiteral, ReplacesIllFormedUtf8SoScriptsStayUtf8) {
  struct Case {
    std::string text;
    std::string want;
  };
  // r is the three-byte replacement sequence, and each case below counts how many copies of it a
  // broken input yields.
  const std::string r = "\xEF\xBF\xBD";
  // A lone lead byte, or a truncated but otherwise valid prefix such as E2 82, becomes one copy.
  // Overlong, surrogate and out-of-range sequences are replaced byte by byte, so C0 AF gives two
  // copies and F4 90 80 80 gives four.
  const Case cases[] = {
      {"a\xFF" "b", "\"a" + r + "b\""},
      {"\xC3", "\"" + r + "\""},                   // truncated two-byte sequence
      {"\xE2\x82", "\"" + r + "\""},               // maximal prefix is one piece
      {"\xC0\xAF", "\"" + r + r + "\""},           // overlong
      {"\xED\xA0\x80", "\"" + r + r + r + "\""},   // surrogate
      {"\xF4\x90\x80\x80", "\"" + r + r + r + r + "\""},  // above U+10FFFF
      {"\xE2\x82\"", "\"" + r + "\\\"\""},         // a quote after a broken sequence stays escaped
  };
  for (const auto& c : cases) {
    const std::string got = json_string_literal(c.text);
    EXPECT_EQ(got, c.want);
    // Each result is checked for validity as well as equality, so any case added later is held to
    // the same rule.
    EXPECT_TRUE(is_valid_utf8(got));
  }
}

TEST(JsonStringLiteral, ParsesBackToTheText) {
  // These texts mix an embedded NUL, quotes, backslashes, control bytes, multibyte text and a
  // closing script tag, and each must come back unchanged through nlohmann::json::parse.
  const std::string texts[] = {"\0a\"b\\c\nd\x1f"s, "Order: \"Rahim\" \\ 01712345678\r\n\u2028নাম", "\t'</script>'"};
  for (const auto& text : texts) EXPECT_EQ(nlohmann::json::parse(json_string_literal(text)), text);
}

TEST(CompactJson, SortsKeysAndKeepsNumbersExact) {
  struct Case {
    const char* input;
    const char* want;
  };
  // Keys sort by raw bytes, so uppercase comes before lowercase and multibyte keys come after
  // ASCII; of duplicate keys the last is kept. Integers beyond double precision keep every digit:
  // 2^53+1, the largest unsigned 64-bit value and the smallest signed one. Doubles keep "1.0" and
  // "-0.0", and exponents are written with a sign and at least two digits.
  const Case cases[] = {
      {R"({ "b" : 1 , "a" : 2 })", R"({"a":2,"b":1})"},
      {R"({"b":{"z":[3, {"y":1,"x":2}],"a":null},"a":[]})", R"({"a":[],"b":{"a":null,"z":[3,{"x":2,"y":1}]}})"},
      {R"({"a":1,"a":2})", R"({"a":2})"},  // the later duplicate wins
      {R"({"é":1,"z":2,"Z":3,"aa":4,"a":5})", R"({"Z":3,"a":5,"aa":4,"z":2,"é":1})"},  // byte order
      {"9007199254740993", "9007199254740993"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"0.1", "0.1"},
      {"1.0", "1.0"},
      {"-0.0", "-0.0"},
      {"1e300", "1e+300"},
      {"2.5e-8", "2.5e-08"},
      {R"(["a\u0000\"", true, false, null, {}])", R"(["a\u0000\"",true,false,null,{}])"},
      {R"("\u2028")", "\"\u2028\""},
  };
  for (const auto& c : cases) {
    const std::string got = compact_json(nlohmann::json::parse(c.input));
    EXPECT_EQ(got, c.want) << c.input;
    // Reparsing both texts shows that the formatting changed no value.
    EXPECT_EQ(nlohmann::json::parse(got), nlohmann::json::parse(c.input)) << c.input;
  }
}

TEST(CompactJson, DoublesReadBackToTheSameValue) {
  // These values have long or extreme shortest forms, including the largest finite double and the
  // smallest subnormal, and each must parse back equal.
  const double values[] = {0.1 + 0.2, 1.0 / 3.0, std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::denorm_min(), 123456789.123456789};
  for (double value : values) {
    EXPECT_EQ(nlohmann::json::parse(compact_json(value)).get<double>(), value) << compact_json(value);
  }
}

TEST(CompactJson, HandlesNestingFarBeyondTheStackDepthOfARecursiveWriter) {
  // Two hundred thousand levels of nested arrays must print as exactly the input text.
  const int depth = 200000;
  const std::string text = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_EQ(compact_json(nlohmann::json::parse(text)), text);
}

}  // namespace
}  // namespace tavro
