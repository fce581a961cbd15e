// The recording backend: an in-memory shell that records every operation in
// order, so unit tests can assert exact sequences. Link tavro_shell_recording
// instead of tavro_shell_gtk to use it.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace tavro::shell::recording {

struct Setup {
  bool main_window = true;  // the window "main" with its own view "main"
  std::optional<double> scale = 1.0;
  std::optional<PhysicalSize> inner = PhysicalSize{1440, 900};
  std::optional<bool> fullscreen = false;  // nullopt: the question fails
};

// A running application with the given window and no child views yet.
AppHandle make_app(Setup setup = {}, Builder builder = {});

// Recorded operations, for example "hide admin_view", "size pay_view 1440x852",
// "position pay_view 0,48", "eval main <script>", "spawn xdg-open <url>".
std::vector<std::string> ops(const AppHandle& app);
void clear_ops(const AppHandle& app);

// Reshaping the fake world.
void add_webview(const AppHandle& app, const std::string& label);
void remove_webview(const AppHandle& app, const std::string& label);
void set_scale(const AppHandle& app, std::optional<double> scale);
void set_inner_size(const AppHandle& app, std::optional<PhysicalSize> inner);
void set_clipboard(const AppHandle& app, std::string text);
// Operations whose verb is listed ("show", "eval", ...) fail from now on.
void fail_ops(const AppHandle& app, std::set<std::string> verbs);

// Driving the application as the platform would.
void emit_window_event(const AppHandle& app, const std::string& window, WindowEvent event);
void emit_menu_event(const AppHandle& app, const std::string& id);
std::optional<int> exit_status(const AppHandle& app);

// Navigation hook of a created child view, bound to the app, or an empty function.
std::function<bool(const std::string& url)> navigation_hook(const AppHandle& app, const std::string& label);
// Menu bar and tray as they were installed.
std::vector<MenuItem> application_menu(const AppHandle& app);
std::optional<TraySpec> tray(const AppHandle& app);

// URLs handed to the system opener, process-wide, oldest first.
std::vector<std::string> launched_urls();
void clear_launched_urls();

}  // namespace tavro::shell::recording
