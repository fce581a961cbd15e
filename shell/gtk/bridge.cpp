// Native end of the page-script bridge: decides access from what the UI
// process knows (the calling view, its window and its top-level URL), then
// answers built-in operations itself and hands the rest to the command router.
#include <jsc/jsc.h>

#include <array>

#include "core/access_policy.h"
#include "shell/bridge_message.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/bridge_relay_script.h"
#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::gtk {
namespace {

// The script message handler is registered under this name, and the signal detail in
// install_bridge is built from it.
constexpr const char* kHandlerName = "tavroBridge";
// The relay script runs in this separate script world, and the handler is registered for that
// world only, so only scripts injected into it can post to the handler.
constexpr const char* kRelayWorld = "tavro-bridge";

// Identifies the view and window the bridge was installed for. Identity comes from where a message
// arrives, not from the message.
struct Caller {
  std::weak_ptr<detail::AppCore> core;
  std::string label;
  std::string window;
};

// Answers a reply once, with a JSON value or an error text, then drops it.
Responder responder_for(WebKitScriptMessageReply* reply, JSCContext* context) {
  // The reply and the JS context are retained so both outlive this call until the posted answer
  // runs; shared_ptr keeps the responder copyable.
  auto shared = std::shared_ptr<WebKitScriptMessageReply>(webkit_script_message_reply_ref(reply), webkit_script_message_reply_unref);
  auto js = GObjectPtr<JSCContext>::retain(context);
  return [shared, js](Result<nlohmann::json> answer) {
    // The answer is always delivered on the main thread, so a responder may be called from any
    // thread.
    post_to_main([shared, js, answer = std::move(answer)] {
      if (!answer.ok()) {
        webkit_script_message_reply_return_error_message(shared.get(), answer.error().message.c_str());
        return;
      }
      // Compact JSON; invalid UTF-8 in strings is replaced rather than throwing.
      const std::string text = answer.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      auto value = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(js.get(), text.c_str()));
      webkit_script_message_reply_return_value(shared.get(), value.get());
    });
  };
}

Result<nlohmann::json> window_builtin(const AppHandle& app, std::string_view op, const std::string& window) {
  // start_dragging fails unless a press is being tracked in the window; any failure becomes this
  // one error text.
  if (op == "window.start_dragging") return start_dragging(app, window).ok() ? Result<nlohmann::json>(nullptr) : error("no press to drag with");
  if (op == "window.toggle_maximize") {
    if (auto status = toggle_maximized(app, window); !status) return status.error();
    return nlohmann::json(nullptr);
  }
  if (op == "window.title") {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // A window without a title gives an empty string, not null.
    return nlohmann::json(gtk_window_get_title(record->window) ? gtk_window_get_title(record->window) : "");
  }
  if (op == "window.scale_factor") {
    auto scale = scale_factor(app, window);
    if (!scale) return scale.error();
    return nlohmann::json(scale.value());
  }
  if (op == "window.inner_size") {
    auto size = inner_size(app, window);
    if (!size) return size.error();
    return nlohmann::json{{"width", size.value().width}, {"height", size.value().height}};
  }
  if (op == "window.is_fullscreen") {
    auto fullscreen = is_fullscreen(app, window);
    if (!fullscreen) return fullscreen.error();
    return nlohmann::json(fullscreen.value());
  }
  return error("unsupported operation " + std::string(op));
}

Result<nlohmann::json> builtin(const AppHandle& app, std::string_view op, const Caller& caller) {
  const auto& context = app.core().context;
  if (op == "app.name") return nlohmann::json(context.application_name);
  if (op == "app.version") return nlohmann::json(context.version);
  if (op == "app.identifier") return nlohmann::json(context.application_id);
  if (op == "webview.print") {
    if (auto status = print(app, caller.label); !status) return status.error();
    return nlohmann::json(nullptr);
  }
  // Every "window." operation acts on the caller's own window, never on one named by the page.
  if (op.rfind("window.", 0) == 0) return window_builtin(app, op, caller.window);
  return error("unsupported operation " + std::string(op));
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* caller = static_cast<Caller*>(data);
  auto core = caller->core.lock();
  // The responder is made first so that every return path below answers the reply; TRUE marks the
  // message as handled.
  Responder respond = responder_for(reply, jsc_value_get_context(value));
  if (!core) {
    respond(error("the application is shutting down"));
    return TRUE;
  }
  const AppHandle app(core);
  // A value that is not a string gives null text, which parses as empty and is refused as
  // malformed.
  std::unique_ptr<char, GFreeDeleter> text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
  auto message = parse_bridge_message(text ? std::string_view(text.get()) : std::string_view());
  if (!message) {
    respond(error(message.error().message));
    return TRUE;
  }
  // The URL is read from the view in the UI process at the moment of the call. It is empty if the
  // view is gone or has no URI.
  WebKitWebView* view = find_web_view(app, caller->label);
  const char* uri = view != nullptr ? webkit_web_view_get_uri(view) : nullptr;
  const CallContext call{message.value().command, uri != nullptr ? uri : "", caller->label, caller->window};
  // Without an access policy, every command is refused.
  if (!core->context.access || !core->context.access(call)) {
    respond(error("Command " + call.command + " not allowed by ACL"));
    return TRUE;
  }
  // Built-in operations are answered at once and never reach the router.
  if (is_builtin_operation(call.command)) {
    respond(builtin(app, call.command, *caller));
    return TRUE;
  }
  // A missing router, or one that returns false, means the command is unknown. A router that
  // returns true has taken on calling respond.
  if (!core->router || !core->router(app, call.command, message.value().args, respond)) {
    respond(error("command " + call.command + " not found"));
  }
  return TRUE;
}

}  // namespace

void install_bridge(const AppHandle& app, WebKitWebView* view, std::string label, std::string window) {
  auto& b = backend(app);
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  // The bridge script goes to the page's own world and the relay to the relay world. Both go only
  // to the top frame, at document start.
  for (auto [source, world] : std::array<std::pair<std::string_view, const char*>, 2>{
           {{kBridgeScript, nullptr}, {kBridgeRelayScript, kRelayWorld}}}) {
    const std::string text(source);
    WebKitUserScript* script =
        world != nullptr ? webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
                         : webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference, so this one is dropped.
    webkit_user_script_unref(script);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kHandlerName, kRelayWorld);
  const std::string signal = std::string("script-message-with-reply-received::") + kHandlerName;
  // The Caller is deleted by the destroy notifier when the handler is disconnected.
  b.signals.connect(content, signal.c_str(), G_CALLBACK(on_message), new Caller{b.core, std::move(label), std::move(window)},
                    [](gpointer data, GClosure*) { delete static_cast<Caller*>(data); });
}

}  // namespace tavro::shell::gtk
