/*
 * These tests check parse_bridge_message, which turns the JSON text a page posts into a command
 * name and an argument value. Escapes survive decoding byte for byte, including NUL, and missing
 * arguments default to an empty object. Input that is not a single object with a string "cmd" is
 * refused, and so are trailing text and a lone surrogate. Arguments nested deeper than
 * kMaxArgumentDepth are refused, even when the nesting runs to hundreds of thousands of levels.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/bridge_message.h"

namespace tavro::shell {
namespace {

// An argument value `depth` objects deep, with a member at the bottom.
std::string nested_args(int depth) {
  // For example, depth 2 gives {"a":{"a":1}}, and depth 0 gives a bare 1.
  std::string text;
  for (int i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  for (int i = 0; i < depth; ++i) text += "}";
  return text;
}

TEST(BridgeMessageTest, ReadsCommandAndArguments) {
  auto message = parse_bridge_message(R"({"id":7,"cmd":"switch_portal","args":{"portal":"pay","n":[1,{"x":null}]}})");
  ASSERT_TRUE(message.ok()) << message.error().message;
  EXPECT_EQ(message.value().command, "switch_portal");
  EXPECT_EQ(message.value().args, nlohmann::json::parse(R"({"portal":"pay","n":[1,{"x":null}]})"));
}

TEST(BridgeMessageTest, ArgumentsDefaultToAnEmptyObject) {
  auto message = parse_bridge_message(R"({"cmd":"read_clipboard"})");
  ASSERT_TRUE(message.ok()) << message.error().message;
  EXPECT_EQ(message.value().args, nlohmann::json::object());
}

TEST(BridgeMessageTest, KeepsNulAndEscapesInTexts) {
  auto message = parse_bridge_message(R"({"cmd":"a\u0000b","args":{"text":"x\u0000\n\u00e9"}})");
  ASSERT_TRUE(message.ok()) << message.error().message;
  // The expected strings are built with explicit lengths, 3 and 5, because a C string literal
  // would stop at the NUL; é decodes to the two UTF-8 bytes C3 A9.
  EXPECT_EQ(message.value().command, std::string("a\0b", 3));
  EXPECT_EQ(message.value().args["text"], std::string("x\0\n\xc3\xa9", 5));
}

TEST(BridgeMessageTest, RefusesWhatIsNotACommandMessage) {
  for (const char* text : {
           "",
           "{",
           "not json",
           R"({"cmd":"x"} trailing)",
           R"({"cmd":"x","args":{"s":"\ud800"}})",  // lone surrogate escape
           "\"switch_portal\"",
           "null",
           "[\"switch_portal\",{}]",
           "42",
           R"({"args":{}})",
           R"({"cmd":null})",
           R"({"cmd":7})",
           R"({"cmd":["switch_portal"]})",
           R"({"cmd":{"name":"switch_portal"}})",
       }) {
    auto message = parse_bridge_message(text);
    EXPECT_FALSE(message.ok()) << text;
  }
}

TEST(BridgeMessageTest, ArgumentsUpToTheDepthLimitAreRead) {
  const std::string args = nested_args(kMaxArgumentDepth);
  auto message = parse_bridge_message(R"({"cmd":"x","args":)" + args + "}");
  ASSERT_TRUE(message.ok()) << message.error().message;
  EXPECT_EQ(message.value().args, nlohmann::json::parse(args));

  // Arrays count toward the limit like objects: the args object, then the object under "a", then
  // kMaxArgumentDepth-1 arrays around the string, which brings the depth to exactly the limit.
  auto arrays = parse_bridge_message(R"({"cmd":"x","args":{"a":)" + std::string(kMaxArgumentDepth - 1, '[') + "\"s\"" +
                                     std::string(kMaxArgumentDepth - 1, ']') + "}}");
  EXPECT_TRUE(arrays.ok()) << arrays.error().message;
}

TEST(BridgeMessageTest, DeeperArgumentsAreRefusedWithoutExhaustingTheStack) {
  // A depth of 200000 objects, and in the next case 200000 unclosed arrays, must still end in a
  // refusal, which shows that nesting is checked without one level of recursion per bracket.
  for (int depth : {kMaxArgumentDepth + 1, 100, 200000}) {
    auto message = parse_bridge_message(R"({"cmd":"x","args":)" + nested_args(depth) + "}");
    EXPECT_FALSE(message.ok()) << depth;
  }
  auto arrays = parse_bridge_message(R"({"cmd":"x","args":)" + std::string(200000, '[') + "}");
  EXPECT_FALSE(arrays.ok());
}

}  // namespace
}  // namespace tavro::shell
