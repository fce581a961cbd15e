// Feeds the command router arbitrary invocations. Input: the command name up
// to the first line break, then the argument text. Argument text that is not
// JSON is put raw under every argument key, which reaches the handlers with
// NUL bytes and ill-formed UTF-8 that parsed JSON never holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/router.h"
#include "core/active_portal.h"
#include "core/json_text.h"
#include "core/open_target.h"
#include "core/registry.h"
#include "shell/recording/recording.h"

namespace {

using namespace tavro;

void require(bool condition) {
  if (!condition) std::abort();
}

nlohmann::json arguments_from(std::string_view text) {
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_discarded()) return parsed;
  nlohmann::json raw = nlohmann::json::object();
  for (const char* key : {"portal", "url", "text", "targetUrl", "token", "user", "csrf"}) raw[key] = std::string(text);
  return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string_view command = input.substr(0, line_end);
  const std::string_view argument_text = line_end == std::string_view::npos ? std::string_view{} : input.substr(line_end + 1);
  const nlohmann::json args = arguments_from(argument_text);

  shell::Builder builder;
  shell::manage<ActivePortal>(builder, "admin");
  // A failing full-screen question keeps toggle_fullscreen from starting a
  // re-layout thread that sleeps for most of a second on every input.
  auto app = shell::recording::make_app({.fullscreen = std::nullopt}, std::move(builder));
  for (const Portal& portal : kPortals) shell::recording::add_webview(app, std::string(portal.view_label));
  shell::recording::set_clipboard(app, std::string(argument_text));
  shell::recording::clear_launched_urls();

  int answers = 0;
  shell::Responder respond = [&answers](shell::Result<nlohmann::json> result) {
    ++answers;
    // The shell serialises every answer for the page: it must never throw.
    if (result) (void)result.value().dump();
    else require(is_valid_utf8(result.error().message));
  };
  const bool handled = route_command(app, command, args, respond);
  require(answers == (handled ? 1 : 0));

  for (const std::string& op : shell::recording::ops(app)) require(is_valid_utf8(op));
  for (const std::string& url : shell::recording::launched_urls()) require(accepted_open_target(url) == url);
  return 0;
}
