// The page-script bridge in the real GTK shell: a local shell page, a
// cross-origin frame inside it and a remote page in a child view call
// commands, and the test checks what each gets back and what reaches the router.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/access_policy.h"
#include "core/command_table.h"
#include "engine_harness.h"
#include "shell/shell.h"

namespace {

using namespace tavro;
using namespace tavro::engine;
using nlohmann::json;

constexpr std::string_view kTitle = "Tavro Ecosystem Workstation";
constexpr std::string_view kVersion = "1.0.1";

struct Call {
  std::string command;
  json args;
};

// What a page's call ended in: the resolved value, or the rejection as text.
struct Answer {
  bool settled = false;
  bool ok = false;
  json value;
  std::string error;
};

// Website data of the runs goes to a directory of its own, removed at exit.
const std::filesystem::path& data_home() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavro-bridge-test-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    std::filesystem::path path = made != nullptr ? made : pattern;
    setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path / "cache").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(data_home(), ignored);
    });
    return path;
  }();
  return dir;
}

void collect_views(GtkWidget* widget, std::vector<WebKitWebView*>& out) {
  if (WEBKIT_IS_WEB_VIEW(widget)) {
    out.push_back(WEBKIT_WEB_VIEW(widget));
    return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget), [](GtkWidget* child, gpointer data) { collect_views(child, *static_cast<std::vector<WebKitWebView*>*>(data)); },
        &out);
  }
}

// The shell's views, found through the widgets of its windows.
WebKitWebView* view_showing(std::string_view uri_prefix) {
  std::vector<WebKitWebView*> views;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr; item = item->next) collect_views(GTK_WIDGET(item->data), views);
  g_list_free(toplevels);
  for (WebKitWebView* view : views) {
    const char* uri = webkit_web_view_get_uri(view);
    if (uri != nullptr && std::string_view(uri).starts_with(uri_prefix)) return view;
  }
  return nullptr;
}

struct Pending {
  bool done = false;
  bool ok = false;
  std::string json_text;
  std::string error;
};

// Runs `body` as an async function in the page's own world of the top frame.
Pending run_async(WebKitWebView* view, const std::string& body) {
  Pending pending;
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  webkit_web_view_call_async_javascript_function(
      view, body.data(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, cancellable,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto& p = *static_cast<Pending*>(data);
        g_autoptr(GError) error = nullptr;
        g_autoptr(JSCValue) value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        p.done = true;
        if (value == nullptr) {
          p.error = error != nullptr ? error->message : "no result";
          return;
        }
        p.ok = true;
        g_autofree char* text = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        p.json_text = text != nullptr ? text : "null";
      },
      &pending);
  if (!iterate_until([&] { return pending.done; })) {
    g_cancellable_cancel(cancellable);
    iterate_until([&] { return pending.done; });
    pending.ok = false;
    pending.error = "timed out";
  }
  return pending;
}

json page_value(WebKitWebView* view, const std::string& body) {
  const Pending result = run_async(view, body);
  if (!result.ok) {
    ADD_FAILURE() << "script failed: " << result.error << "\n" << body;
    return nullptr;
  }
  return json::parse(result.json_text);
}

// Calls `api`.invoke(`name`, `args`) in the page, both given as script text.
Answer invoke(WebKitWebView* view, const std::string& api, const std::string& name, const std::string& args) {
  const json result = page_value(view, "try { return {ok: true, value: await " + api + ".invoke(" + name + ", " + args +
                                           ")}; } catch (e) { return {ok: false, error: String(e)}; }");
  if (!result.is_object()) return {};
  return {true, result.value("ok", false), result.value("value", json()), result.value("error", std::string())};
}

Answer invoke(WebKitWebView* view, std::string_view name, const std::string& args = "undefined") {
  return invoke(view, "window.__TAVRO_BRIDGE__", json(name).dump(), args);
}

bool page_ready(WebKitWebView* view, std::string_view uri) {
  return iterate_until([&] {
    const char* current = webkit_web_view_get_uri(view);
    return current != nullptr && current == uri && !webkit_web_view_is_loading(view);
  });
}

// The one running shell of this process, with a recording router. The tests
// run inside its event loop (see main), so their waits can iterate it.
struct ShellRun {
  std::unique_ptr<PageServer> server;
  std::vector<Call> calls;
  std::size_t frame_calls = 0;  // calls whose arguments only the frame sends
  std::string shell_page;
  std::string portal_page;  // shown in the child view admin_view
  WebKitWebView* shell_view = nullptr;
  WebKitWebView* portal_view = nullptr;

  bool saw(std::string_view command) const {
    return std::ranges::any_of(calls, [command](const Call& c) { return c.command == command; });
  }
};

ShellRun* shell_run = nullptr;

// Calls from a page on the portal origin, never from a sibling-origin host.
constexpr std::string_view kSiblingOrigin = "https://tavro-hub.example";
constexpr std::string_view kShellPageUri = "tavro://localhost/index.html";

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { shell_run->calls.clear(); }
  ShellRun& r = *shell_run;

  // Puts the portal page back into the child view when a test took it elsewhere.
  void show_portal_page() {
    if (webkit_web_view_get_uri(r.portal_view) != r.portal_page) {
      webkit_web_view_load_uri(r.portal_view, r.portal_page.c_str());
    }
    ASSERT_TRUE(page_ready(r.portal_view, r.portal_page));
  }
};

std::string refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

// Every name a page might try: the application commands and the built-ins it touches.
std::vector<std::string> every_command_name() {
  std::vector<std::string> names;
  for (const auto& command : kCommands) names.emplace_back(command.name);
  names.insert(names.end(), {"webview.print", "window.title", "app.version", "window.start_dragging"});
  return names;
}

TEST_F(BridgeTest, ShellPageReachesCommandsAndPermittedBuiltinsOnly) {
  const auto switched = invoke(r.shell_view, "switch_portal", R"({portal: "pay", extra: [1, null]})");
  EXPECT_TRUE(switched.ok) << switched.error;
  EXPECT_EQ(switched.value, nullptr);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].command, "switch_portal");
  EXPECT_EQ(r.calls[0].args, json::parse(R"({"portal":"pay","extra":[1,null]})"));

  // Every page-facing entry point reaches the same router; no arguments means {}.
  for (const std::string api : {"window.__TAVRO_BRIDGE__", "window.TavroShell", "window.TavroShell.core"}) {
    const auto version = invoke(r.shell_view, api, "'get_app_version'", "undefined");
    EXPECT_TRUE(version.ok) << api << ": " << version.error;
    EXPECT_EQ(version.value, kVersion) << api;
    EXPECT_EQ(r.calls.back().args, json::object()) << api;
  }
  EXPECT_EQ(page_value(r.shell_view, "return window.isTavroShell"), true);

  // Unknown names reach the router, which declines them: the shell's not-found error.
  for (const std::string name : {"no_such_command", "resize_subviews", "Switch_portal", "switch_portal ", ""}) {
    const auto unknown = invoke(r.shell_view, name);
    EXPECT_FALSE(unknown.ok) << name;
    EXPECT_NE(unknown.error.find("not found"), std::string::npos) << name << ": " << unknown.error;
  }

  const auto title = invoke(r.shell_view, "window.title");
  EXPECT_TRUE(title.ok) << title.error;
  EXPECT_EQ(title.value, kTitle);
  EXPECT_EQ(invoke(r.shell_view, "app.version").value, kVersion);

  // Built-ins outside the permitted set are refused before anything runs.
  const std::size_t before = r.calls.size();
  for (const std::string name : {"window.set_title", "window.close", "webview.create", "app.hide", "window.set_fullscreen"}) {
    const auto refused = invoke(r.shell_view, name, "{title: 'changed'}");
    EXPECT_FALSE(refused.ok) << name;
    EXPECT_EQ(refused.error, refusal(name));
  }
  EXPECT_EQ(invoke(r.shell_view, "window.title").value, kTitle);
  EXPECT_EQ(r.calls.size(), before);
}

// The frame in the local page tried every way it has as soon as it loaded:
// the globals, its own frame's relay events, the top document and the
// message handler namespace.
std::string frame_page() {
  return R"(<!doctype html><script>
    const names = )" + json(every_command_name()).dump() + R"(;
    const report = {
      bridge: typeof window.__TAVRO_BRIDGE__, shell: typeof window.TavroShell, flag: typeof window.isTavroShell,
      handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavroBridge),
      top: 'unreachable', sent: 0,
    };
    try { report.top = typeof top.__TAVRO_BRIDGE__; } catch (e) {}
    try { top.document.dispatchEvent(new CustomEvent('tavro-bridge-request', {detail: '{}'})); report.top = 'document'; } catch (e) {}
    names.forEach((cmd, id) => {
      const detail = JSON.stringify({id: String(id), cmd: cmd, args: {portal: 'frame'}});
      document.dispatchEvent(new CustomEvent('tavro-bridge-request', {detail}));
      window.dispatchEvent(new CustomEvent('tavro-bridge-request', {detail}));
      try { window.webkit.messageHandlers.tavroBridge.postMessage(detail); } catch (e) {}
      try { top.TavroShell.invoke(cmd, {portal: 'frame'}); } catch (e) {}
      report.sent++;
    });
    parent.postMessage(report, '*');
  </script>)";
}

// The shell view loads no frame from elsewhere at all, so the local page
// with the frame is shown in the child view, whose hook lets everything load.
TEST_F(BridgeTest, CrossOriginFrameInALocalPageReachesNothing) {
  webkit_web_view_load_uri(r.portal_view, std::string(kShellPageUri).c_str());
  ASSERT_TRUE(page_ready(r.portal_view, kShellPageUri));
  ASSERT_TRUE(iterate_until([&] { return page_value(r.portal_view, "return window.frameReports.length") == 1; }));
  const json report = page_value(r.portal_view, "return window.frameReports[0]");
  EXPECT_EQ(report["bridge"], "undefined");
  EXPECT_EQ(report["shell"], "undefined");
  EXPECT_EQ(report["flag"], "undefined");
  EXPECT_EQ(report["handler"], "undefined");
  EXPECT_EQ(report["top"], "unreachable");
  EXPECT_EQ(report["sent"], every_command_name().size());
  // Anything the frame sent went out before this call of its local parent page.
  EXPECT_EQ(invoke(r.portal_view, "get_app_version").value, kVersion);
  EXPECT_EQ(r.frame_calls, 0u);
  ASSERT_EQ(r.calls.size(), 1u);
  EXPECT_EQ(r.calls[0].command, "get_app_version");
}

TEST_F(BridgeTest, ForgedResponsesDoNotSettleThePagesCalls) {
  // Another script of the page answers in the relay's name, for every id it
  // might guess and for every id it can see going out.
  const json result = page_value(r.shell_view, R"(
    const forge = (id) => document.dispatchEvent(new CustomEvent('tavro-bridge-response',
        {detail: JSON.stringify({id: id, ok: true, value: 'forged'})}));
    let seen = 0;
    const snoop = (e) => { seen++; try { forge(JSON.parse(e.detail).id); } catch (x) {} };
    window.addEventListener('tavro-bridge-request', snoop, true);
    document.addEventListener('tavro-bridge-request', snoop);
    const call = window.__TAVRO_BRIDGE__.invoke('get_app_version');
    for (let id = -5; id < 2000; id++) { forge(id); forge(String(id)); }
    const value = await call;
    window.removeEventListener('tavro-bridge-request', snoop, true);
    document.removeEventListener('tavro-bridge-request', snoop);
    return {value: value, seen: seen};)");
  EXPECT_EQ(result["value"], kVersion);
  EXPECT_EQ(result["seen"], 0);
}

TEST_F(BridgeTest, PortalPageInAChildViewIsRefusedEverything) {
  show_portal_page();
  for (const std::string api : {"window.__TAVRO_BRIDGE__", "window.TavroShell", "window.TavroShell.core"}) {
    for (const std::string name : {"switch_portal", "print_portal", "webview.print", "window.title", "get_app_version",
                                   "broadcast_ecosystem_logout"}) {
      const auto answer = invoke(r.portal_view, api, json(name).dump(), "{portal: ''}");
      EXPECT_FALSE(answer.ok) << api << " " << name;
      EXPECT_EQ(answer.error, refusal(name)) << api;
    }
  }
  EXPECT_TRUE(r.calls.empty());
}

TEST_F(BridgeTest, CallsOfALeavingPageAreJudgedByThePageThatMadeThem) {
  show_portal_page();
  // The remote page keeps calling while it takes its view to local content.
  page_value(r.portal_view, R"(
    const burst = () => {
      for (let i = 0; i < 20; i++) window.__TAVRO_BRIDGE__.invoke('switch_portal', {portal: 'stale'}).catch(() => {});
      setTimeout(burst, 0);
    };
    burst();
    location.href = 'tavro://localhost/index.html';
    return null;)");
  ASSERT_TRUE(page_ready(r.portal_view, kShellPageUri));
  // The local page now in the view may call; everything before it came from the remote one.
  EXPECT_EQ(invoke(r.portal_view, "get_app_version").value, kVersion);
  EXPECT_FALSE(r.saw("switch_portal"));
}

TEST_F(BridgeTest, BadInputFromThePageAlwaysGetsAnAnswer) {
  struct Case {
    const char* name;  // script text
    const char* args;  // script text
    bool resolves;
  };
  const Case cases[] = {
      {"'switch_portal'", "() => 1", false},
      {"'switch_portal'", "{portal: 10n}", false},
      {"'switch_portal'", "Symbol('x')", false},
      {"'switch_portal'", "(() => { const a = {}; a.self = a; return a; })()", false},
      {"'switch_portal'", "{toJSON() { throw new Error('no'); }}", false},
      {"'switch_portal'", "(() => { let v = {}; for (let i = 0; i < 100; i++) v = {v}; return v; })()", false},
      {"'switch_portal'", "(() => { let v = []; for (let i = 0; i < 200000; i++) v = [v]; return v; })()", false},
      {"'insert_order'", "{text: 'x'.repeat(5 * 1024 * 1024)}", true},
      {"'insert_order'", "{text: 'a\\u0000b'}", true},
      {"'insert_order'", "{text: 'lone \\ud800 and \\udc00 halves'}", true},
      {"'insert_order'", "null", true},
      {"'insert_order'", "'not an object'", true},
      {"'switch_portal\\u0000'", "{}", false},
      {"'\\ud800'", "{}", false},
      {"'resize_subviews'", "{}", false},
      {"'window.start_dragging'", "{}", false},  // no press is going on
      {"42", "{}", false},
      {"{toString() { throw new Error('no'); }}", "{}", false},
  };
  for (const Case& c : cases) {
    const auto answer = invoke(r.shell_view, "window.__TAVRO_BRIDGE__", c.name, c.args);
    EXPECT_TRUE(answer.settled) << c.name << " " << c.args;
    EXPECT_EQ(answer.ok, c.resolves) << c.name << " " << c.args << ": " << answer.error;
  }
  const auto orders = std::ranges::find_if(r.calls, [](const Call& c) { return c.command == "insert_order"; });
  ASSERT_GE(std::distance(orders, r.calls.end()), 3);
  EXPECT_EQ(orders->args["text"].get<std::string>().size(), 5u * 1024 * 1024);
  EXPECT_EQ(std::next(orders)->args["text"], std::string("a\0b", 3));
  EXPECT_EQ(std::next(orders, 2)->args["text"], "lone \xef\xbf\xbd and \xef\xbf\xbd halves");
  EXPECT_FALSE(r.saw("switch_portal"));

  // Many calls at once are all answered, each with its own result.
  const json many = page_value(r.shell_view, R"(
    const calls = [];
    for (let i = 0; i < 300; i++) calls.push(window.__TAVRO_BRIDGE__.invoke(i % 2 ? 'get_app_version' : 'nope_' + i)
        .then((v) => v, () => 'rejected'));
    const answers = await Promise.all(calls);
    return answers.filter((a, i) => a === (i % 2 ? '1.0.1' : 'rejected')).length;)");
  EXPECT_EQ(many, 300);
}

}  // namespace

// Runs the shell once and the tests inside its event loop; the exit status
// is that of the tests.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  data_home();
  auto policy = make_access_policy(kSiblingOrigin, shell::kLocalOrigin);
  if (!policy) return 2;

  ShellRun run;
  shell_run = &run;
  run.server = start_page_server({{"/frame.html", {frame_page()}},
                                  {"/portal.html", {"<!doctype html><title>portal</title><body>portal</body>"}}});
  if (run.server == nullptr) return 2;
  run.portal_page = url_of(*run.server, "/portal.html");
  run.shell_page = R"(<!doctype html><title>shell</title><script>
    window.frameReports = [];
    window.addEventListener('message', (e) => window.frameReports.push(e.data));
  </script><iframe src=")" + url_of(*run.server, "/frame.html") + R"("></iframe>)";

  shell::Context context;
  context.application_id = "org.example.tavro_bridge_test.p" + std::to_string(getpid());
  context.application_name = std::string(kTitle);
  context.version = std::string(kVersion);
  context.windows.push_back(shell::WindowConfig{.label = "main", .title = std::string(kTitle), .width = 800, .height = 600});
  context.access = [policy = *policy](const shell::CallContext& call) {
    return access_allowed(policy, {call.command, call.page_url, call.webview_label, call.window_label});
  };
  context.assets = [&run](std::string_view path) -> std::optional<shell::ShellAsset> {
    if (path == "/index.html") return shell::ShellAsset{run.shell_page, "text/html; charset=utf-8"};
    return std::nullopt;
  };

  shell::Builder builder;
  builder.router = [&run](const shell::AppHandle&, std::string_view command, const json& args, shell::Responder& respond) {
    run.calls.push_back({std::string(command), args});
    if (args.is_object() && args.value("portal", "") == "frame") ++run.frame_calls;
    if (find_command(command) == nullptr) return false;
    respond(command == "get_app_version" ? json(kVersion) : json(nullptr));
    return true;
  };
  builder.setup = [&run](const shell::AppHandle& app) -> shell::Status {
    auto status = shell::create_child_webview(app, "main",
                                              {.label = "admin_view",
                                               .url = run.portal_page,
                                               .init_script = {},
                                               .on_navigation = [](const shell::AppHandle&, const std::string&) { return true; },
                                               .rect = {0, 48, 800, 552}});
    if (!status) return status;
    // Tests start once the loop is going, so that their waits can iterate it.
    auto task = new std::function<void()>([&run, app] {
      run.shell_view = view_showing(shell::kLocalOrigin);
      run.portal_view = view_showing(run.server->origin);
      const bool ready = run.shell_view != nullptr && run.portal_view != nullptr &&
                         page_ready(run.shell_view, kShellPageUri) && page_ready(run.portal_view, run.portal_page);
      if (!ready) std::fprintf(stderr, "the shell's pages did not load\n");
      shell::exit_app(app, ready ? RUN_ALL_TESTS() : 1);
    });
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    return shell::ok();
  };

  auto status = shell::run(std::move(builder), std::move(context));
  if (!status) {
    std::fprintf(stderr, "the shell did not run: %s\n", status.error().message.c_str());
    return 1;
  }
  return status.value();
}
