/*
 * Checks route_command, which looks up a command name, checks the JSON arguments against the
 * command table and runs the matching handler, which answers through the responder. Side effects
 * are checked as recorded ops and as the active portal of a fresh workspace. An unknown name must
 * leave the responder untouched. A known name must answer exactly once, and bad arguments get an
 * error that names the command and the argument.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/router.h"
#include "commands_fixture.h"
#include "core/command_table.h"
#include "core/json_text.h"

namespace tavro {
namespace {

using namespace tavro::testing;
using Json = nlohmann::json;

// Everything the page would see of one invocation.
struct Invocation {
  bool handled = false;
  std::vector<shell::Result<Json>> answers;

  // This is true only for a single successful answer equal to value; no answer, several answers or
  // an error all fail.
  bool answered_with(const Json& value) const { return answers.size() == 1 && answers[0] && answers[0].value() == value; }
  std::string error() const { return answers.size() == 1 && !answers[0] ? answers[0].error().message : "(no error)"; }
};

Invocation invoke(const shell::AppHandle& app, std::string_view command, const Json& args) {
  Invocation invocation;
  // invocation is captured by reference, so respond must run before invoke returns for its answers
  // to be seen.
  shell::Responder respond = [&invocation](shell::Result<Json> result) { invocation.answers.push_back(std::move(result)); };
  // route_command reports whether it knew the name, separately from any answer it gives.
  invocation.handled = route_command(app, command, args, respond);
  return invocation;
}

TEST(Router, UnknownNamesAreNotHandled) {
  auto app = make_workspace();
  // Names match exactly, so changed case, a trailing space or newline, a prefix and the empty
  // string are all unknown, as are names missing from the table.
  for (const char* name : {"resize_subviews", "enable_macos_fullscreen", "custom_send_event", "Switch_portal",
                           "SWITCH_PORTAL", "switch_portal ", "switch_porta", "", "get_app_version\n"}) {
    const auto invocation = invoke(app, name, {{"portal", "pay"}});
    EXPECT_FALSE(invocation.handled) << name;
    EXPECT_TRUE(invocation.answers.empty()) << name;
  }
  EXPECT_EQ(active_portal(app), "admin");
  EXPECT_TRUE(recording::ops(app).empty());
}

TEST(Router, BadArgumentsAreAnsweredWithAnErrorAndRunNothing) {
  struct Case {
    const char* command;
    Json args;
    const char* key;  // the key the error must name, or "" for the object itself
  };
  // Keys are case-sensitive and typed, so a missing, null, wrongly typed or differently cased
  // value fails and names the key. Null arguments act as an empty object, while an array or string
  // fails and names only the command. user may be null, but it must be present.
  const Case cases[] = {
      {"switch_portal", Json::object(), "portal"},
      {"switch_portal", nullptr, "portal"},
      {"switch_portal", {{"portal", 3}}, "portal"},
      {"switch_portal", {{"portal", nullptr}}, "portal"},
      {"switch_portal", {{"Portal", "pay"}}, "portal"},
      {"switch_portal", Json::array({"pay"}), ""},
      {"switch_portal", "pay", ""},
      {"insert_order", {{"text", Json::array()}}, "text"},
      {"open_admin_product_edit", {{"targeturl", "x"}}, "targetUrl"},
      {"broadcast_ecosystem_auth", {{"token", "t"}, {"csrf", "c"}}, "user"},
      {"broadcast_ecosystem_auth", {{"token", 1}, {"user", nullptr}, {"csrf", "c"}}, "token"},
      {"broadcast_ecosystem_auth", {{"token", "t"}, {"user", nullptr}}, "csrf"},
      {"read_clipboard", Json::array(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    auto app = make_workspace();
    const auto invocation = invoke(app, c.command, c.args);
    EXPECT_TRUE(invocation.handled);
    const std::string error = invocation.error();
    EXPECT_NE(error.find("`" + std::string(c.command) + "`"), std::string::npos) << error;
    // An empty key means the error concerns the argument value as a whole, so only the command
    // name is required in it.
    if (*c.key) {
      EXPECT_NE(error.find("`" + std::string(c.key) + "`"), std::string::npos) << error;
    }
    EXPECT_EQ(active_portal(app), "admin");
    EXPECT_TRUE(recording::ops(app).empty());
  }
}

TEST(Router, EveryCommandOfTheTableRunsAndAnswersExactlyOnce) {
  for (const CommandSpec& command : kCommands) {
    Json args = Json::object();
    // String arguments get "" and all others get null, the least each kind accepts.
    for (const ArgSpec& arg : command.args) args[std::string(arg.key)] = arg.kind == ArgKind::String ? Json("") : Json();
    auto app = make_workspace({.fullscreen = std::nullopt});  // no re-layout thread
    const auto invocation = invoke(app, command.name, args);
    EXPECT_TRUE(invocation.handled) << command.name;
    ASSERT_EQ(invocation.answers.size(), 1u) << command.name;
    ASSERT_TRUE(invocation.answers[0]) << command.name << ": " << invocation.answers[0].error().message;
    const Json& answer = invocation.answers[0].value();
    // The answer's JSON type must match the result kind that the table declares for the command.
    switch (command.result) {
      case ResultKind::Nothing: EXPECT_TRUE(answer.is_null()) << command.name; break;
      case ResultKind::Boolean: EXPECT_TRUE(answer.is_boolean()) << command.name; break;
      case ResultKind::String: EXPECT_TRUE(answer.is_string()) << command.name; break;
    }
  }
}

TEST(Router, HandlersGetTheirArgumentsAndExtraMembersAreIgnored) {
  auto app = make_workspace();
  // The extra member is ignored, and switch_portal answers null.
  EXPECT_TRUE(invoke(app, "switch_portal", {{"portal", "delivery"}, {"extra", {1, 2}}}).answered_with(nullptr));
  EXPECT_EQ(active_portal(app), "delivery");

  recording::clear_ops(app);
  // An empty portal means the active one, now delivery, and printing queues a main task first.
  EXPECT_TRUE(invoke(app, "print_portal", {{"portal", ""}}).answered_with(nullptr));
  EXPECT_EQ(recording::ops(app), (std::vector<std::string>{"main-task queued", "print delivery_view"}));

  recording::clear_ops(app);
  const auto user_null = invoke(app, "broadcast_ecosystem_auth", {{"token", "t"}, {"user", nullptr}, {"csrf", "c"}});
  EXPECT_TRUE(user_null.answered_with(nullptr));
  const auto evals = evals_in(app, "admin_view");
  ASSERT_EQ(evals.size(), 1u);
  EXPECT_NE(evals[0].find(R"(window.receiveEcosystemSync("t", null, "c"))"), std::string::npos) << evals[0];
  // The three ops include that single admin_view script, which carries the token, a null user and
  // the csrf as JSON literals.
  EXPECT_EQ(recording::ops(app).size(), 3u);
}

TEST(Router, ArgumentFreeCommandsAcceptAnyArgumentObject) {
  auto app = make_workspace();
  recording::set_clipboard(app, "Hello\n");
  // Null, an empty object and an object with unrelated members all count as having no arguments.
  for (const Json& args : {Json(), Json::object(), Json{{"portal", 1}, {"x", {{"y", nullptr}}}}}) {
    SCOPED_TRACE(args.dump());
    EXPECT_TRUE(invoke(app, "get_app_version", args).answered_with("1.0.1"));
    EXPECT_TRUE(invoke(app, "read_clipboard", args).answered_with("Hello\n"));
    EXPECT_TRUE(invoke(app, "is_fullscreen", args).answered_with(false));
  }
}

TEST(Router, ReadClipboardAnswersWhenTheTextArrives) {
  auto app = make_workspace();
  // Clipboard text that is not valid UTF-8 is answered with an empty string.
  recording::set_clipboard(app, "not utf-8 \xC3");
  EXPECT_TRUE(invoke(app, "read_clipboard", Json::object()).answered_with(""));
}

TEST(Router, IsFullscreenAnswersFalseWithoutAWindow) {
  // Without a main window, is_fullscreen answers false rather than failing. With a fullscreen
  // window it answers true.
  auto app = make_workspace({.main_window = false});
  EXPECT_TRUE(invoke(app, "is_fullscreen", Json::object()).answered_with(false));
  auto full = make_workspace({.fullscreen = true});
  EXPECT_TRUE(invoke(full, "is_fullscreen", Json::object()).answered_with(true));
}

TEST(Router, StringsWithNulAndBrokenUtf8NeverBreakTheAnswerOrTheScripts) {
  using namespace std::string_literals;
  auto app = make_workspace();
  // This string holds a NUL, a stray byte, a truncated sequence, a quote, a closing parenthesis,
  // an apostrophe and a line separator.
  const std::string hostile = "a\0b\xFF\xC3\")'\u2028"s;
  for (const char* command : {"switch_portal", "insert_order", "open_admin_product_edit", "open_url"}) {
    // Every argument key is filled, so each command finds its own key holding this string.
    Json args = {{"portal", hostile}, {"text", hostile}, {"targetUrl", hostile}, {"url", hostile}};
    EXPECT_TRUE(invoke(app, command, args).answered_with(nullptr)) << command;
  }
  EXPECT_TRUE(invoke(app, "broadcast_ecosystem_auth", {{"token", hostile}, {"user", {{hostile, hostile}}}, {"csrf", hostile}})
                  .answered_with(nullptr));
  // Every recorded op, including the scripts built from these strings, must be valid UTF-8 and
  // free of NUL bytes.
  for (const auto& op : recording::ops(app)) {
    EXPECT_TRUE(is_valid_utf8(op)) << op;
    EXPECT_EQ(op.find('\0'), std::string::npos) << op;
  }
  EXPECT_EQ(active_portal(app), "admin");  // open_admin_product_edit came last among the switches
}

}  // namespace
}  // namespace tavro
