// The window shell: the one API through which the program touches windows,
// web views, menus, the tray, the clipboard and the event loop.
//
// Backends are chosen at link time: tavro_shell_gtk (GTK 3 + WebKitGTK) for
// the application, tavro_shell_recording for unit tests. Every operation may be
// called from any thread; the GTK backend hands GTK work to the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/layout.h"
#include "shell/result.h"
#include "shell/state.h"

namespace tavro::shell {

namespace detail {
struct AppCore;
}

// Cheap to copy; every hook and handler keeps its own copy.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppCore> core) : core_(std::move(core)) {}
  detail::AppCore& core() const { return *core_; }
  // Managed state registered with manage(); nullptr when none of that type was.
  template <class T>
  T* state() const;

 private:
  std::shared_ptr<detail::AppCore> core_;
};

// ---- Commands from page script -------------------------------------------

// Answers one invocation exactly once: a JSON value, or an error text that
// rejects the page's promise.
using Responder = std::function<void(Result<nlohmann::json>)>;

// Returns false when the command is not one of its own; the shell then answers
// with its not-found error. When it returns true it has taken the responder.
using CommandRouter =
    std::function<bool(const AppHandle&, std::string_view command, const nlohmann::json& args, Responder&)>;

// What the shell knows for certain about a caller, never taken from the message.
struct CallContext {
  std::string command;
  std::string page_url;
  std::string webview_label;
  std::string window_label;
};
// True when the invocation may go ahead.
using AccessCheck = std::function<bool(const CallContext&)>;

// ---- Start-up ---------------------------------------------------------------

// The shell's files are served under this origin; pages from it are local content.
inline constexpr std::string_view kLocalScheme = "tavro";
inline constexpr std::string_view kLocalOrigin = "tavro://localhost";

struct WindowConfig {
  std::string label = "main";
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  std::string entry = "index.html";  // shell file loaded into the window's own view
};

struct ShellAsset {
  std::string bytes;
  std::string content_type;
};
using AssetServer = std::function<std::optional<ShellAsset>(std::string_view path)>;

struct Context {
  std::string application_id;
  std::string application_name;
  std::string version;
  std::vector<WindowConfig> windows;
  AccessCheck access;
  AssetServer assets;
  std::vector<std::uint8_t> window_icon_rgba;  // 32 x 32, 8-bit RGBA
  std::string application_icon_png;            // bytes of the large application icon
};

struct Builder {
  StateStore state;
  std::function<Status(const AppHandle&)> setup;
  CommandRouter router;
};

template <class T, class... Args>
void manage(Builder& builder, Args&&... args) {
  builder.state.emplace<T>(std::forward<Args>(args)...);
}

// Creates the declared windows, calls setup once, then runs the event loop.
// Answers the exit status once the loop has ended, or the start-up error.
Result<int> run(Builder builder, Context context);

// Asks the event loop to end; run() then answers this status.
void exit_app(const AppHandle& app, int status);

// Runs the task on the main thread; at once when the caller is already there.
Status run_on_main(const AppHandle& app, std::function<void(const AppHandle&)> task);

// ---- Windows ------------------------------------------------------------------

bool window_exists(const AppHandle& app, std::string_view window);
Result<double> scale_factor(const AppHandle& app, std::string_view window);
// Content area in physical pixels.
Result<PhysicalSize> inner_size(const AppHandle& app, std::string_view window);
Result<bool> is_fullscreen(const AppHandle& app, std::string_view window);
Status set_fullscreen(const AppHandle& app, std::string_view window, bool fullscreen);
// Moves the window with the pointer, from the press that is going on now.
Status start_dragging(const AppHandle& app, std::string_view window);

enum class WindowEvent { Resized, ScaleFactorChanged, Moved, CloseRequested, Destroyed, Focused, Unfocused };
using WindowEventHandler = std::function<void(const AppHandle&, WindowEvent)>;
Status on_window_event(const AppHandle& app, std::string_view window, WindowEventHandler handler);

// ---- Web views ----------------------------------------------------------------

// Answers true to let the navigation go ahead. The shell passes the handle in,
// so a hook kept by the shell never needs a handle of its own that would keep
// the application alive.
using NavigationHook = std::function<bool(const AppHandle& app, const std::string& url)>;

struct ChildWebView {
  std::string label;
  std::string url;
  std::string init_script;  // runs at document start, in the top frame only
  NavigationHook on_navigation;
  LogicalRect rect;
};

Status create_child_webview(const AppHandle& app, std::string_view window, ChildWebView spec);
bool webview_exists(const AppHandle& app, std::string_view label);
Status show(const AppHandle& app, std::string_view label);
Status hide(const AppHandle& app, std::string_view label);
Status focus(const AppHandle& app, std::string_view label);
Status set_size(const AppHandle& app, std::string_view label, double width, double height);
Status set_position(const AppHandle& app, std::string_view label, double x, double y);
// Fire and forget: queued to the page, whose result nobody waits for.
Status eval(const AppHandle& app, std::string_view label, std::string script);
Status reload(const AppHandle& app, std::string_view label);
// The system print dialog for the view's page, margins 0, attached to its window.
Status print(const AppHandle& app, std::string_view label);

// ---- Clipboard and the system opener ---------------------------------------

// The desktop clipboard's text, delivered on the main thread; the empty text
// when there is none or it is not valid UTF-8. Never blocks the caller.
void read_clipboard_text(const AppHandle& app, std::function<void(std::string)> done);

// Hands an absolute URL to the desktop's opener, without waiting for it.
Status launch_system_opener(const std::string& url);

// ---- Menus and tray ---------------------------------------------------------

enum class StandardItem { About, Quit, Undo, Redo, Cut, Copy, Paste, SelectAll, Minimize, Zoom, Fullscreen, CloseWindow };

struct MenuItem {
  enum class Kind { Custom, Standard, Separator, Submenu };
  Kind kind = Kind::Separator;
  std::string id;
  std::string label;
  std::string accelerator;  // "CmdOrCtrl+P": Control on Linux
  StandardItem standard = StandardItem::About;
  std::vector<MenuItem> items;

  static MenuItem custom(std::string id, std::string label, std::string accelerator = {});
  static MenuItem of(StandardItem standard, std::string label = {});
  static MenuItem separator();
  static MenuItem submenu(std::string title, std::vector<MenuItem> items);
};

using MenuEventHandler = std::function<void(const AppHandle&, std::string_view id)>;

// Installs the menu bar above the content area of the window.
Status set_application_menu(const AppHandle& app, std::vector<MenuItem> submenus);

struct TraySpec {
  std::vector<MenuItem> menu;
  bool menu_on_left_click = true;
  MenuEventHandler handler;  // registered application-wide, like on_menu_event
};
Status create_tray(const AppHandle& app, TraySpec spec);

// Every handler sees every custom item's event, from the menu bar and the tray.
Status on_menu_event(const AppHandle& app, MenuEventHandler handler);

}  // namespace tavro::shell

#include "shell/app_core.h"
