#include "shell/recording/recording.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <sstream>

namespace tavro::shell {

namespace detail {
// Every field is guarded by mutex.
struct Backend {
  std::mutex mutex;
  // Answers the scale, size and full-screen queries; a nullopt field makes its query fail.
  recording::Setup setup;
  std::vector<std::string> ops;
  std::set<std::string> failing;
  // Known view labels; "main" is included when the setup has a main window.
  std::set<std::string> webviews;
  std::map<std::string, NavigationHook> hooks;
  // Handlers keyed by window label; only emit_window_event calls them.
  std::map<std::string, std::vector<WindowEventHandler>> window_handlers;
  std::vector<MenuItem> menu;
  std::optional<TraySpec> tray;
  // Holds the first exit status only.
  std::optional<int> exit_status;
  std::string clipboard;
};
// Defined here, where Backend is a complete type.
void BackendDeleter::operator()(Backend* backend) const { delete backend; }
}  // namespace detail

namespace {

detail::Backend& backend(const AppHandle& app) { return *app.core().backend; }

// Default stream formatting: 1440.0 prints "1440", 0.5 prints "0.5", and 1234567 prints
// "1.23457e+06" at six significant digits.
std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Records "verb label[ detail]" and fails when the verb was made to fail.
Status record(const AppHandle& app, const std::string& verb, std::string_view label, const std::string& detail = {}) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  std::string op = verb + " " + std::string(label);
  if (!detail.empty()) op += " " + detail;
  b.ops.push_back(std::move(op));
  if (b.failing.count(verb)) return error(verb + " failed");
  return ok();
}

bool has_window(const AppHandle& app, std::string_view window) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // Only the label "main" can exist as a window, and only when the setup declares it.
  return b.setup.main_window && window == "main";
}

// A view operation on a missing view fails without being recorded.
Status view_op(const AppHandle& app, const std::string& verb, std::string_view label, const std::string& detail = {}) {
  if (!webview_exists(app, label)) return error("web view not found");
  return record(app, verb, label, detail);
}

// Shared by every app in the process, which is why it lives outside Backend.
std::mutex launched_mutex;
std::vector<std::string> launched;

}  // namespace

Result<int> run(Builder builder, Context context) {
  // The setup routine is taken out before builder is moved into make_app.
  auto setup_routine = std::move(builder.setup);
  // Only a declared window labelled "main" matters; other declared windows are not modelled.
  const bool declares_main = std::any_of(context.windows.begin(), context.windows.end(),
                                         [](const WindowConfig& w) { return w.label == "main"; });
  AppHandle app = recording::make_app({.main_window = declares_main}, std::move(builder));
  app.core().context = std::move(context);
  if (setup_routine) {
    // An error from setup becomes run's result.
    if (auto status = setup_routine(app); !status) return status.error();
  }
  // No event loop here: the run ends as soon as setup is done.
  return recording::exit_status(app).value_or(0);
}

// Every call is logged, but only the first status is kept.
void exit_app(const AppHandle& app, int status) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.ops.push_back("exit " + std::to_string(status));
  if (!b.exit_status) b.exit_status = status;
}

// The task runs synchronously on the caller's thread after logging "main-task queued"; when
// "main-task" is set to fail, the task is not run.
Status run_on_main(const AppHandle& app, std::function<void(const AppHandle&)> task) {
  if (auto status = record(app, "main-task", "queued"); !status) return status;
  task(app);
  return ok();
}

bool window_exists(const AppHandle& app, std::string_view window) { return has_window(app, window); }

Result<double> scale_factor(const AppHandle& app, std::string_view window) {
  if (!has_window(app, window)) return error("window not found");
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // Releases has_window's lock before locking again, because std::mutex is not recursive.
  if (!b.setup.scale) return error("scale factor unavailable");
  return *b.setup.scale;
}

Result<PhysicalSize> inner_size(const AppHandle& app, std::string_view window) {
  if (!has_window(app, window)) return error("window not found");
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  if (!b.setup.inner) return error("inner size unavailable");
  return *b.setup.inner;
}

Result<bool> is_fullscreen(const AppHandle& app, std::string_view window) {
  if (!has_window(app, window)) return error("window not found");
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  if (!b.setup.fullscreen) return error("full-screen state unavailable");
  return *b.setup.fullscreen;
}

Status set_fullscreen(const AppHandle& app, std::string_view window, bool fullscreen) {
  if (!has_window(app, window)) return error("window not found");
  // Logged as "fullscreen main on" or "fullscreen main off".
  auto status = record(app, "fullscreen", window, fullscreen ? "on" : "off");
  // The stored state changes only when the operation succeeds, so a failed request leaves
  // is_fullscreen unchanged.
  if (status) {
    auto& b = backend(app);
    std::lock_guard lock(b.mutex);
    b.setup.fullscreen = fullscreen;
  }
  return status;
}

Status start_dragging(const AppHandle& app, std::string_view window) {
  if (!has_window(app, window)) return error("window not found");
  // No press is tracked here, so this never fails for lack of one.
  return record(app, "drag", window);
}

Status on_window_event(const AppHandle& app, std::string_view window, WindowEventHandler handler) {
  if (!has_window(app, window)) return error("window not found");
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.window_handlers[std::string(window)].push_back(std::move(handler));
  return ok();
}

Status create_child_webview(const AppHandle& app, std::string_view window, ChildWebView spec) {
  if (!has_window(app, window)) return error("window not found");
  // Logged as "create <label> <url> @x,y WxH", for example "@0,48 1440x852"; init_script is not
  // recorded.
  auto status = record(app, "create", spec.label,
                       spec.url + " @" + number(spec.rect.x) + "," + number(spec.rect.y) + " " +
                           number(spec.rect.width) + "x" + number(spec.rect.height));
  if (!status) return status;
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // The label and hook are registered only after logging succeeds; a repeated label replaces the
  // earlier hook.
  b.webviews.insert(spec.label);
  b.hooks[spec.label] = std::move(spec.on_navigation);
  return ok();
}

bool webview_exists(const AppHandle& app, std::string_view label) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  return b.webviews.count(std::string(label)) > 0;
}

Status show(const AppHandle& app, std::string_view label) { return view_op(app, "show", label); }
Status hide(const AppHandle& app, std::string_view label) { return view_op(app, "hide", label); }
Status focus(const AppHandle& app, std::string_view label) { return view_op(app, "focus", label); }
Status set_size(const AppHandle& app, std::string_view label, double width, double height) {
  return view_op(app, "size", label, number(width) + "x" + number(height));
}
Status set_position(const AppHandle& app, std::string_view label, double x, double y) {
  return view_op(app, "position", label, number(x) + "," + number(y));
}
Status eval(const AppHandle& app, std::string_view label, std::string script) {
  // The script is recorded verbatim as the detail, and an empty script records no detail.
  return view_op(app, "eval", label, script);
}
Status reload(const AppHandle& app, std::string_view label) { return view_op(app, "reload", label); }
Status print(const AppHandle& app, std::string_view label) { return view_op(app, "print", label); }

void read_clipboard_text(const AppHandle& app, std::function<void(std::string)> done) {
  // The text is copied under the lock and done is called without it, so done can call back into
  // the backend. The callback runs on the caller's thread before this returns.
  std::string text;
  {
    auto& b = backend(app);
    std::lock_guard lock(b.mutex);
    text = b.clipboard;
  }
  done(std::move(text));
}

Status launch_system_opener(const std::string& url) {
  std::lock_guard lock(launched_mutex);
  // Kept only in the process-wide list, never in any app's ops.
  launched.push_back(url);
  return ok();
}

Status set_application_menu(const AppHandle& app, std::vector<MenuItem> submenus) {
  if (auto status = record(app, "menu", "install"); !status) return status;
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // Replaces any menu installed earlier.
  b.menu = std::move(submenus);
  return ok();
}

Status create_tray(const AppHandle& app, TraySpec spec) {
  if (auto status = record(app, "tray", "create"); !status) return status;
  // The handler is copied into the core's menu handlers so dispatch_menu_event reaches it, and the
  // stored spec keeps its own copy. The core's lock is released before b.mutex is taken.
  if (spec.handler) {
    std::lock_guard lock(app.core().handlers_mutex);
    app.core().menu_handlers.push_back(spec.handler);
  }
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.tray = std::move(spec);
  return ok();
}

Status on_menu_event(const AppHandle& app, MenuEventHandler handler) {
  if (auto status = record(app, "menu-handler", "register"); !status) return status;
  std::lock_guard lock(app.core().handlers_mutex);
  app.core().menu_handlers.push_back(std::move(handler));
  return ok();
}

namespace recording {

AppHandle make_app(Setup setup, Builder builder) {
  auto core = std::make_shared<detail::AppCore>();
  core->state = std::move(builder.state);
  core->router = std::move(builder.router);
  core->backend.reset(new detail::Backend);
  core->backend->setup = setup;
  // The window "main" also counts as a view, so view operations on "main" succeed.
  if (setup.main_window) core->backend->webviews.insert("main");
  return AppHandle(core);
}

std::vector<std::string> ops(const AppHandle& app) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // A copy, so later operations do not change what the test is holding.
  return b.ops;
}

void clear_ops(const AppHandle& app) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.ops.clear();
}

void add_webview(const AppHandle& app, const std::string& label) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.webviews.insert(label);
}

void remove_webview(const AppHandle& app, const std::string& label) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // Later view operations on this label fail with "web view not found" and are not logged.
  b.webviews.erase(label);
}

void set_scale(const AppHandle& app, std::optional<double> scale) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // nullopt makes scale_factor fail with "scale factor unavailable".
  b.setup.scale = scale;
}

void set_inner_size(const AppHandle& app, std::optional<PhysicalSize> inner) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.setup.inner = inner;
}

void set_clipboard(const AppHandle& app, std::string text) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  b.clipboard = std::move(text);
}

void fail_ops(const AppHandle& app, std::set<std::string> verbs) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  // Replaces the whole set; an empty set makes every verb succeed again.
  b.failing = std::move(verbs);
}

void emit_window_event(const AppHandle& app, const std::string& window, WindowEvent event) {
  std::vector<WindowEventHandler> handlers;
  {
    auto& b = backend(app);
    std::lock_guard lock(b.mutex);
    // operator[] creates an empty entry for an unknown window, so firing at one calls nothing. The
    // handlers are copied so they run without the lock held.
    handlers = b.window_handlers[window];
  }
  for (const auto& handler : handlers) handler(app, event);
}

void emit_menu_event(const AppHandle& app, const std::string& id) { app.core().dispatch_menu_event(app, id); }

std::optional<int> exit_status(const AppHandle& app) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  return b.exit_status;
}

std::function<bool(const std::string& url)> navigation_hook(const AppHandle& app, const std::string& label) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  auto it = b.hooks.find(label);
  // An empty function is returned both for an unknown label and for a view created without a hook.
  if (it == b.hooks.end() || !it->second) return {};
  // The wrapper keeps its own copy of the handle and of the hook.
  return [app, hook = it->second](const std::string& url) { return hook(app, url); };
}

std::vector<MenuItem> application_menu(const AppHandle& app) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  return b.menu;
}

std::optional<TraySpec> tray(const AppHandle& app) {
  auto& b = backend(app);
  std::lock_guard lock(b.mutex);
  return b.tray;
}

std::vector<std::string> launched_urls() {
  std::lock_guard lock(launched_mutex);
  return launched;
}

void clear_launched_urls() {
  std::lock_guard lock(launched_mutex);
  launched.clear();
}

}  // namespace recording
}  // namespace tavro::shell
