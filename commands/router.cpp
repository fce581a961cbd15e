/*
 * Routes page commands by name: find_command locates the spec, argument_error checks the arguments
 * against it, and the handler at the same index in kHandlers runs. kHandlers is a parallel array
 * kept aligned with kCommands by a compile-time check, so a new command needs both entries at the
 * same position. Every handler answers through the responder, and all except read_clipboard answer
 * before returning.
 */
#include "commands/router.h"

#include <array>
#include <string>

#include "commands/order.h"
#include "commands/portal.h"
#include "commands/print.h"
#include "commands/session.h"
#include "commands/window.h"
#include "core/command_table.h"
#include "tavro/settings.h"

namespace tavro {

namespace {

using Json = nlohmann::json;
using Invoke = void (*)(const shell::AppHandle&, const Json& args, shell::Responder&);

// The name is used only by the alignment check; dispatch goes by index.
struct Handler {
  std::string_view name;
  Invoke invoke;
};

// Only called after the command table has checked the key and its kind.
const std::string& text(const Json& args, const char* key) { return args.at(key).get_ref<const std::string&>(); }

// Wraps the value as a successful result; nullptr becomes JSON null for commands that have nothing
// to return.
void answer(shell::Responder& respond, Json value) { respond(shell::Result<Json>(std::move(value))); }

// The lambdas capture nothing, so each converts to an Invoke pointer and the whole array can be
// constexpr.
constexpr std::array<Handler, 15> kHandlers{{
    {"switch_portal",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       switch_portal(app, text(args, "portal"));
       answer(respond, nullptr);
     }},
    {"reload_portal",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       reload_portal(app, text(args, "portal"));
       answer(respond, nullptr);
     }},
    {"open_external",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       open_external(app, text(args, "portal"));
       answer(respond, nullptr);
     }},
    {"open_url",
     [](const shell::AppHandle&, const Json& args, shell::Responder& respond) {
       open_url(text(args, "url"));
       answer(respond, nullptr);
     }},
    {"read_clipboard",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       // The responder is moved into the completion callback, so the answer is sent from there
       // once the text arrives, not before this handler returns.
       read_clipboard(app, [respond = std::move(respond)](std::string clipboard) mutable {
         answer(respond, std::move(clipboard));
       });
     }},
    {"insert_order",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       insert_order(app, text(args, "text"));
       answer(respond, nullptr);
     }},
    {"broadcast_ecosystem_auth",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       // user is passed on as raw JSON of any kind, while token and csrf are read as strings.
       broadcast_ecosystem_auth(app, text(args, "token"), args.at("user"), text(args, "csrf"));
       answer(respond, nullptr);
     }},
    {"broadcast_ecosystem_logout",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       broadcast_ecosystem_logout(app);
       answer(respond, nullptr);
     }},
    {"logout_or_switch_store",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       logout_or_switch_store(app);
       answer(respond, nullptr);
     }},
    {"open_admin_product_edit",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       open_admin_product_edit(app, text(args, "targetUrl"));
       answer(respond, nullptr);
     }},
    {"toggle_fullscreen",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       toggle_fullscreen(app);
       answer(respond, nullptr);
     }},
    {"is_fullscreen",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       // The only handler that answers a boolean.
       answer(respond, is_fullscreen(app));
     }},
    {"start_drag",
     [](const shell::AppHandle& app, const Json&, shell::Responder& respond) {
       start_drag(app);
       answer(respond, nullptr);
     }},
    {"print_portal",
     [](const shell::AppHandle& app, const Json& args, shell::Responder& respond) {
       print_portal(app, text(args, "portal"));
       answer(respond, nullptr);
     }},
    {"get_app_version",
     [](const shell::AppHandle&, const Json&, shell::Responder& respond) {
       answer(respond, std::string(settings::version));
     }},
}};

// Each command of the table has exactly its handler, in the table's order.
constexpr bool handlers_match_table() {
  for (std::size_t i = 0; i < kCommands.size(); ++i) {
    // Each index must carry the same name in both tables; a rename or reorder on one side breaks
    // the match.
    if (kHandlers[i].name != kCommands[i].name) return false;
  }
  return true;
}
static_assert(handlers_match_table());

}  // namespace

bool route_command(const shell::AppHandle& app, std::string_view command, const nlohmann::json& args,
                   shell::Responder& respond) {
  const CommandSpec* spec = find_command(command);
  // An unknown name returns false and sends no answer; every known name returns true.
  if (spec == nullptr) return false;
  if (auto problem = argument_error(*spec, args)) {
    // A bad argument is answered as an error, and the handler does not run.
    respond(shell::error(std::move(*problem)));
    return true;
  }
  // spec points into kCommands, so the pointer difference is its index. For example, the third
  // command gives 2 and runs kHandlers[2], open_external.
  kHandlers[static_cast<std::size_t>(spec - kCommands.data())].invoke(app, args, respond);
  return true;
}

}  // namespace tavro
