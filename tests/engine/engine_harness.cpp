/*
 * Test harness for WebKitGTK: it opens web views in their own windows, serves fixed pages from a
 * libsoup server on loopback, and runs page scripts while turning the default main context. Signal
 * handlers write navigation decisions, load counts and the end of the web process into the
 * TestView they were connected with. Every wait goes through iterate_until, which stops when a
 * condition holds or a timeout passes. Script runs fill a Pending on the caller's stack, so finish
 * must see its callback run, even after a cancel, before that frame returns.
 */
#include "engine_harness.h"

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// Removes a main-loop source when the scope ends.
struct SourceGuard {
  // The source is removed unconditionally, so it must still be attached; keep_ticking never
  // detaches itself.
  guint id;
  ~SourceGuard() { g_source_remove(id); }
};

// Returning G_SOURCE_CONTINUE keeps the 10 ms timeout firing until its SourceGuard removes it.
gboolean keep_ticking(gpointer) {
  return G_SOURCE_CONTINUE;
}

// g_uri_peek_scheme yields null for text with no valid scheme, which counts as not an action URI.
bool is_action_scheme(const char* uri) {
  const char* scheme = g_uri_peek_scheme(uri);
  return scheme != nullptr &&
         (g_str_equal(scheme, "tavro-action") || g_str_equal(scheme, "myrtalune-action"));
}

// Response decisions return FALSE so WebKit's default handling applies. Navigation and new-window
// decisions are recorded, action-scheme targets are ignored and all others used; returning TRUE
// claims the decision. For example, window.open('tavro-action:x') records a navigation with the
// new-window flag and the ignored flag both true.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return FALSE;
  }
  auto& view = *static_cast<TestView*>(data);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request without a URI is recorded with an empty string and is never treated as an action.
  Navigation nav{uri != nullptr ? uri : "", type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION,
                 uri != nullptr && is_action_scheme(uri)};
  if (nav.ignored) {
    webkit_policy_decision_ignore(decision);
  } else {
    webkit_policy_decision_use(decision);
  }
  view.navigations.push_back(std::move(nav));
  return TRUE;
}

// A failed load also ends in WEBKIT_LOAD_FINISHED, so this count grows for failures too.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_FINISHED) {
    ++static_cast<TestView*>(data)->loads_finished;
  }
}

// Returning FALSE leaves the failure to any later handlers and WebKit's default.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer data) {
  auto& view = *static_cast<TestView*>(data);
  ++view.loads_failed;
  view.last_load_error = std::string(uri != nullptr ? uri : "") + ": " + error->message;
  return FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  static_cast<TestView*>(data)->web_process_gone = true;
}

// Every requested path is recorded, including unknown ones, which get 404 and no body.
void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto& server = *static_cast<PageServer*>(data);
  server.requests.emplace_back(path);
  const auto found = server.pages.find(path);
  if (found == server.pages.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  // no-store makes a repeated load of the same path reach this server again.
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control", "no-store");
  soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(message, found->second.content_type.c_str(), SOUP_MEMORY_COPY,
                                   found->second.body.data(), found->second.body.size());
}

// Shared by evaluate() and call_async(): the state an engine callback fills in.
struct Pending {
  bool done = false;
  JsResult result;
};

// An undefined result is stored as the text "undefined", as is a value jsc_value_to_json returns
// nothing for; an engine error leaves ok false and sets only the error text.
void settle(Pending& pending, JSCValue* value, GError* error) {
  pending.done = true;
  if (value == nullptr) {
    pending.result.error = error != nullptr ? error->message : "no result";
    return;
  }
  pending.result.ok = true;
  if (jsc_value_is_undefined(value)) {
    pending.result.json = "undefined";
    return;
  }
  g_autofree char* json = jsc_value_to_json(value, 0);
  pending.result.json = json != nullptr ? json : "undefined";
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  settle(*static_cast<Pending*>(data), value, error);
}

void on_called(GObject* source, GAsyncResult* result, gpointer data) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(JSCValue) value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  settle(*static_cast<Pending*>(data), value, error);
}

// Waits for a started engine call. On timeout the call is cancelled and still awaited,
// because its callback refers to `pending` on this stack frame.
JsResult finish(TestView& view, Pending& pending, GCancellable* cancellable, std::chrono::milliseconds timeout) {
  // The first wait also stops when the web process has ended; if that happened before the
  // callback, the call is cancelled and awaited as on timeout.
  if (!iterate_until([&] { return pending.done || view.web_process_gone; }, timeout) || !pending.done) {
    g_cancellable_cancel(cancellable);
    iterate_until([&] { return pending.done; });
    return {false, {}, view.web_process_gone ? "web process ended" : "timed out"};
  }
  return pending.result;
}

// The counts must be taken before the load starts. Since a failed load still finishes, it waits
// for one more finish and then treats any change in the failure count as an error.
bool wait_for_new_load(TestView& view, int finished_before, int failed_before) {
  if (!wait_for_loads(view, finished_before + 1)) {
    ADD_FAILURE() << "load did not finish" << (view.web_process_gone ? ": web process ended" : "");
    return false;
  }
  if (view.loads_failed != failed_before) {
    ADD_FAILURE() << "load failed: " << view.last_load_error;
    return false;
  }
  return true;
}

}  // namespace

// gtk_init_check runs once per process; a failure is reported again on each later call.
bool ensure_gtk() {
  static const bool ready = gtk_init_check(nullptr, nullptr);
  if (!ready) {
    ADD_FAILURE() << "GTK could not open a display; run the test through tests/x11-session.sh";
  }
  return ready;
}

// The condition is checked before any iteration, so a condition that already holds returns true
// without turning the loop. Each iteration blocks until some event; the tick bounds that at about
// 10 ms, so the deadline can be overshot by roughly that much.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A short tick wakes the loop, so conditions that no event announces are re-checked.
  const SourceGuard tick{g_timeout_add(10, keep_ticking, nullptr)};
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

// Disconnecting first stops the listening sockets before the last reference is dropped.
PageServer::~PageServer() {
  if (server != nullptr) {
    soup_server_disconnect(server);
    g_object_unref(server);
  }
}

// The handler gets a raw pointer to the PageServer, so the server object must live until its
// destructor disconnects the soup server. On a listen failure the partly built object is destroyed
// and null returned.
std::unique_ptr<PageServer> start_page_server(std::map<std::string, Page> pages) {
  auto result = std::make_unique<PageServer>();
  result->pages = std::move(pages);
  result->server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(result->server, nullptr, serve, result.get(), nullptr);

  g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system pick any free port.
  g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, 0);
  g_autoptr(GError) error = nullptr;
  if (!soup_server_listen(result->server, address, static_cast<SoupServerListenOptions>(0), &error)) {
    ADD_FAILURE() << "page server cannot listen: " << error->message;
    return nullptr;
  }
  GSList* uris = soup_server_get_uris(result->server);
  if (uris != nullptr) {
    auto* uri = static_cast<GUri*>(uris->data);
    result->origin = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return result;
}

std::string url_of(const PageServer& server, std::string_view path) {
  return server.origin + std::string(path);
}

// Handlers are disconnected first because they hold a raw pointer to this TestView. Destroying the
// window drops only its own hold on the view; the sunk reference keeps the view alive until the
// unref.
TestView::~TestView() {
  for (const gulong id : handlers) {
    g_signal_handler_disconnect(view, id);
  }
  if (window != nullptr) {
    gtk_widget_destroy(window);
  }
  if (view != nullptr) {
    g_object_unref(view);
  }
}

std::unique_ptr<TestView> open_view(const ViewOptions& options) {
  if (!ensure_gtk()) {
    return nullptr;
  }
  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  // User scripts go only into the top frame, at document start, in the order given.
  for (const std::string& source : options.user_scripts) {
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
  }

  auto result = std::make_unique<TestView>();
  // Sinking the floating reference gives this object its own reference, apart from the window's.
  result->view = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "is-ephemeral", TRUE,
                                     nullptr)));
  WebKitSettings* settings = webkit_web_view_get_settings(result->view);
  // Console output helps when a test fails; pop-ups are let through so that a page
  // that reaches the engine's own window.open shows up as a new-window decision.
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);

  // The pointer stays valid because the TestView lives on the heap and is never moved by the
  // unique_ptr.
  TestView* raw = result.get();
  result->handlers = {
      g_signal_connect(raw->view, "decide-policy", G_CALLBACK(on_decide_policy), raw),
      g_signal_connect(raw->view, "load-changed", G_CALLBACK(on_load_changed), raw),
      g_signal_connect(raw->view, "load-failed", G_CALLBACK(on_load_failed), raw),
      g_signal_connect(raw->view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), raw),
  };

  result->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(result->window), 1024, 768);
  gtk_container_add(GTK_CONTAINER(result->window), GTK_WIDGET(result->view));
  gtk_widget_show_all(result->window);
  return result;
}

bool load_html(TestView& view, std::string_view html, std::string_view base_uri) {
  // Counts are read before the load begins so a load that finishes quickly is still seen.
  const int finished = view.loads_finished;
  const int failed = view.loads_failed;
  webkit_web_view_load_html(view.view, std::string(html).c_str(), std::string(base_uri).c_str());
  return wait_for_new_load(view, finished, failed);
}

bool load_uri(TestView& view, std::string_view uri) {
  const int finished = view.loads_finished;
  const int failed = view.loads_failed;
  webkit_web_view_load_uri(view.view, std::string(uri).c_str());
  return wait_for_new_load(view, finished, failed);
}

// An ended web process stops the wait early, and then the result is true only if the count was
// already reached.
bool wait_for_loads(TestView& view, int count, std::chrono::milliseconds timeout) {
  return iterate_until([&] { return view.loads_finished >= count || view.web_process_gone; }, timeout) &&
         view.loads_finished >= count;
}

bool wait_for_navigations(TestView& view, std::size_t count, std::chrono::milliseconds timeout) {
  return iterate_until([&] { return view.navigations.size() >= count || view.web_process_gone; }, timeout) &&
         view.navigations.size() >= count;
}

// The script is passed with its length, so it need not be null-terminated.
JsResult evaluate(TestView& view, std::string_view script, std::chrono::milliseconds timeout) {
  Pending pending;
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  webkit_web_view_evaluate_javascript(view.view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, cancellable, on_evaluated, &pending);
  return finish(view, pending, cancellable, timeout);
}

JsResult call_async(TestView& view, std::string_view body, GVariant* arguments, std::chrono::milliseconds timeout) {
  Pending pending;
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(view.view, body.data(), static_cast<gssize>(body.size()),
                                                 arguments, nullptr, nullptr, cancellable, on_called, &pending);
  return finish(view, pending, cancellable, timeout);
}

// A failure is reported to the test and the json text is still returned as the failed run left it.
std::string js(TestView& view, std::string_view script) {
  JsResult result = evaluate(view, script);
  if (!result.ok) {
    ADD_FAILURE() << "script failed: " << result.error << "\n" << script;
  }
  return result.json;
}

std::string js_async(TestView& view, std::string_view body) {
  JsResult result = call_async(view, body);
  if (!result.ok) {
    ADD_FAILURE() << "async script failed: " << result.error << "\n" << body;
  }
  return result.json;
}

// The condition is wrapped in !! so the result is exactly "true" or "false". Each probe may itself
// take the whole timeout, so a slow page can push the total past the deadline.
bool wait_for_js(TestView& view, std::string_view condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const std::string probe = "!!(" + std::string(condition) + ")";
  while (std::chrono::steady_clock::now() < deadline && !view.web_process_gone) {
    const JsResult result = evaluate(view, probe, timeout);
    if (result.ok && result.json == "true") {
      return true;
    }
    // Let the page run for a moment before asking again.
    iterate_until([] { return false; }, std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace tavro::engine
