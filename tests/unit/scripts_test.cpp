/*
 * Checks that each script builder in core/scripts embeds arbitrary text as JavaScript string
 * literals that read back exactly. The helpers read a script the way a JS lexer would.
 * values_after finds each marker, js_string_literal_at cuts out the literal that follows it,
 * nlohmann::json parses that literal back into its value, and the text right after it must match.
 * Every test runs each kHostile entry through one builder and expects the values to come back
 * unchanged, in the expected places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/scripts.h"
#include "tavro/settings.h"

namespace tavro {
namespace {

using namespace std::string_literals;

// Reads the JavaScript string literal that starts at `at`, as a JS lexer
// would: it ends at the first unescaped quote, and a raw LF or CR inside would
// be a syntax error. Answers the literal's text, quotes included.
std::string js_string_literal_at(const std::string& script, std::size_t at) {
  // Precondition: the literal opens with a double quote at `at`. Single-quoted literals are not
  // read by this helper.
  EXPECT_EQ(script.at(at), '"');
  for (std::size_t i = at + 1; i < script.size(); ++i) {
    if (script[i] == '\n' || script[i] == '\r') {
      ADD_FAILURE() << "raw line break inside a string literal";
      return {};
    }
    // A backslash consumes the next character, so an escaped quote does not close the literal. For
    // example, "a\"b" ends only at its last quote.
    if (script[i] == '\\') {
      ++i;
    } else if (script[i] == '"') {
      // The length i + 1 - at keeps both quotes. With the opening quote at 5 and the closing one
      // at 9, the result is 5 characters long.
      return script.substr(at, i + 1 - at);
    }
  }
  ADD_FAILURE() << "unterminated string literal";
  return {};
}

// The values of the string literals that follow each occurrence of `marker`,
// checking that the script goes on with `after` right behind each literal.
std::vector<std::string> values_after(const std::string& script, const std::string& marker, const std::string& after) {
  std::vector<std::string> values;
  // Each search restarts one past the last hit, so every occurrence of the marker yields one
  // value, in script order.
  for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    const std::string literal = js_string_literal_at(script, start);
    // compare returns 0 only when the next after.size() characters equal `after`. A literal that
    // closed early would leave its leftover text here and fail.
    EXPECT_EQ(script.compare(start + literal.size(), after.size(), after), 0) << script;
    // Parsing the quoted text as JSON recovers the embedded value. A literal that is not valid
    // JSON makes parse throw, which fails the test.
    values.push_back(nlohmann::json::parse(literal).get<std::string>());
  }
  return values;
}

// Covers the empty string, both quote kinds, backslashes, CR and LF, U+2028 and U+2029, strings
// that try to close a quote and call code, and non-Latin text with digits. The s suffix keeps the
// leading NUL; a plain literal would stop there and give an empty string.
const std::string kHostile[] = {
    "", "admin", "it's", R"(a "quoted" \ back\slash)", "line\nbreak\r\n", "\0nul"s, "\u2028\u2029",
    "');alert(1);('", "\");alert(1);//", "নাম: রহিম ০১৭১২৩৪৫৬৭৮",
};

TEST(Scripts, TabSyncPassesTheKeyAsOneStringArgument) {
  for (const auto& key : kHostile) {
    const std::string script = tab_sync_script(key);
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(script.rfind("window.setActiveTabUi && window.setActiveTabUi(", 0), 0u);
    // The key must come back as exactly one literal, followed directly by the closing of the call.
    EXPECT_EQ(values_after(script, "setActiveTabUi(", ");"), std::vector<std::string>{key});
    EXPECT_TRUE(script.ends_with(");"));
  }
}

TEST(Scripts, PasteOrderPostsTheTextUnderBothMessageTypes) {
  for (const auto& text : kHostile) {
    const std::string script = paste_order_script(text);
    // The text must appear twice, once for each posted message, and each literal must be followed
    // directly by the end of its object and call.
    EXPECT_EQ(values_after(script, "text: ", " }, '*');"), (std::vector<std::string>{text, text}));
    const auto first = script.find("type: 'TAVRO_AUTO_PASTE_ORDER'");
    const auto second = script.find("type: 'MYRTALUNE_AUTO_PASTE_ORDER'");
    ASSERT_NE(first, std::string::npos);
    EXPECT_GT(second, first);
  }
}

TEST(Scripts, ProductEditCarriesTheUrlToBothBranches) {
  for (const auto& url : kHostile) {
    const std::string script = product_edit_script(url);
    // The URL must reach the branch that calls navigateToProductEdit and also the else branch,
    // where it is assigned to raw.
    EXPECT_EQ(values_after(script, "navigateToProductEdit(", "); } else {"), std::vector<std::string>{url});
    EXPECT_EQ(values_after(script, "var raw = ", "; var h = "), std::vector<std::string>{url});
  }
}

TEST(Scripts, AuthBroadcastArgumentsReadBackAsTokenUserAndCsrf) {
  // The user values are null, a nested object with unsorted keys, U+2028 and an escaped quote, a
  // plain string, and a number.
  const nlohmann::json users[] = {nullptr, nlohmann::json::parse(R"({"b":{"y":1,"x":"\u2028"},"a":[1.5,"q\"uote"]})"),
                                  "plain", 42};
  for (const auto& token : kHostile) {
    for (const auto& user : users) {
      const std::string script = auth_broadcast_script(token, user, "csrf'\"\n");
      const std::string open = "window.receiveEcosystemSync(";
      const auto start = script.find(open) + open.size();
      ASSERT_TRUE(script.ends_with("); }"));
      // Cuts out the text between the opening parenthesis and the trailing "); }", which is 4
      // characters long.
      const std::string arguments = script.substr(start, script.size() - 4 - start);
      // Wrapping the text in brackets turns the comma-separated arguments into a JSON array.
      // Equality then requires exactly three arguments, in the order token, user, csrf.
      EXPECT_EQ(nlohmann::json::parse("[" + arguments + "]"), nlohmann::json::array({token, user, "csrf'\"\n"}));
      // The newline in the csrf value must appear escaped; a raw line break would end a JavaScript
      // string.
      EXPECT_EQ(arguments.find('\n'), std::string::npos);
    }
  }
  const std::string ordered = auth_broadcast_script("t", nlohmann::json::parse(R"({"b":1,"a":2})"), "c");
  // nlohmann::json keeps object keys sorted by default, so {"b":1,"a":2} is expected in the script
  // as {"a":2,"b":1}.
  EXPECT_NE(ordered.find(R"({"a":2,"b":1})"), std::string::npos);
}

TEST(Scripts, SignOutGoesToTheLoginPageOfTheOrigin) {
  const std::string script = sign_out_script(settings::portal_origin);
  EXPECT_TRUE(script.ends_with("window.location.replace('" + std::string(settings::portal_origin) + "/login.html');"));
  // Sign-out must clear each of these three storage keys before redirecting.
  for (const char* key : {"'mx_session_token'", "'mx_auth_token'", "'saas_active_shop'"}) {
    EXPECT_NE(script.find("localStorage.removeItem("s + key + ")"), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace tavro
