// Who may invoke what through the page-script bridge. Application commands
// are open to local content only; a fixed set of the shell's built-in
// operations is open to local content and to https pages of the sibling
// host and its subdomains.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/url_pattern.h"

namespace tavro {

// The built-in facilities; their operations are named "<prefix><operation>".
inline constexpr std::array<std::string_view, 9> kBuiltinPrefixes{
    "app.", "event.", "image.", "menu.", "path.", "resources.", "tray.", "webview.", "window.",
};

// The permitted built-in operations: each facility's default set, plus
// "window.start_dragging" for the drag region and "webview.print" for the
// print replacement of the integration script.
inline constexpr auto kPermittedBuiltins = std::to_array<std::string_view>({
    // application (8)
    "app.name", "app.version", "app.identifier", "app.package_kind", "app.shell_version",
    "app.supports_multiple_windows", "app.register_listener", "app.remove_listener",
    // events (4)
    "event.listen", "event.unlisten", "event.emit", "event.emit_to",
    // images (5)
    "image.new", "image.from_bytes", "image.from_path", "image.rgba", "image.size",
    // menus (22)
    "menu.new", "menu.append", "menu.prepend", "menu.insert", "menu.remove", "menu.remove_at", "menu.items",
    "menu.get", "menu.popup", "menu.create_default", "menu.set_as_app_menu", "menu.set_as_window_menu",
    "menu.set_as_windows_menu", "menu.set_as_help_menu", "menu.text", "menu.set_text", "menu.is_enabled",
    "menu.set_enabled", "menu.set_accelerator", "menu.is_checked", "menu.set_checked", "menu.set_icon",
    // paths (8)
    "path.resolve_directory", "path.resolve", "path.normalize", "path.join", "path.dirname", "path.extname",
    "path.basename", "path.is_absolute",
    // resources (1)
    "resources.close",
    // tray (12); the left-click switch answers to both of its names
    "tray.new", "tray.get_by_id", "tray.remove_by_id", "tray.set_icon", "tray.set_menu", "tray.set_tooltip",
    "tray.set_title", "tray.set_visible", "tray.set_temp_dir_path", "tray.set_icon_as_template",
    "tray.set_menu_on_left_click", "tray.set_show_menu_on_left_click",
    // web views (5)
    "webview.list", "webview.position", "webview.size", "webview.toggle_devtools", "webview.print",
    // windows (29)
    "window.list", "window.scale_factor", "window.inner_position", "window.outer_position", "window.inner_size",
    "window.outer_size", "window.is_fullscreen", "window.is_minimized", "window.is_maximized",
    "window.is_focused", "window.is_decorated", "window.is_resizable", "window.is_maximizable",
    "window.is_minimizable", "window.is_closable", "window.is_visible", "window.is_enabled", "window.title",
    "window.current_monitor", "window.primary_monitor", "window.available_monitors",
    "window.monitor_from_point", "window.cursor_position", "window.theme", "window.is_always_on_top",
    "window.platform_window_id", "window.platform_scene_id", "window.toggle_maximize", "window.start_dragging",
});

// Built-in operations the shell has that no page may invoke: everything that
// shows, hides, moves, resizes, closes or creates windows and web views,
// changes a window's title or flags, or hides or shows the application.
inline constexpr auto kRefusedBuiltins = std::to_array<std::string_view>({
    "app.show", "app.hide", "app.set_theme",
    "webview.create", "webview.show", "webview.hide", "webview.close", "webview.set_size",
    "webview.set_position", "webview.set_focus", "webview.reparent", "webview.set_zoom",
    "window.create", "window.show", "window.hide", "window.close", "window.destroy", "window.set_title",
    "window.set_size", "window.set_position", "window.set_fullscreen", "window.maximize", "window.unmaximize",
    "window.minimize", "window.unminimize", "window.center", "window.set_focus", "window.set_decorations",
    "window.set_resizable", "window.set_always_on_top", "window.set_enabled", "window.set_min_size",
    "window.set_max_size", "window.start_resize_dragging", "window.set_skip_taskbar", "window.set_icon",
});

// Everything a page's call carries that the decision looks at.
struct CallerInfo {
  std::string_view command;
  std::string_view page_url;
  std::string_view webview_label;
  std::string_view window_label;
};

// The one grant of the application, as data.
struct AccessPolicy {
  std::string local_scheme;
  std::string local_host;
  std::string sibling_host;
  std::vector<UrlPattern> remote_sources;     // besides local content
  std::vector<std::string> window_patterns;   // "*" is a wildcard
  std::vector<std::string> webview_patterns;  // "*" is a wildcard
};

// Absent when either origin is not an absolute URL with a host; the
// application context cannot be built then.
std::optional<AccessPolicy> make_access_policy(std::string_view sibling_origin, std::string_view local_origin);

// Any name in a built-in facility, permitted or not.
bool is_builtin_operation(std::string_view command);
bool is_permitted_builtin(std::string_view command);

// Local means the scheme and host of the local content origin; a URL that
// does not parse is remote.
bool is_local_page(const AccessPolicy& policy, std::string_view page_url);

bool access_allowed(const AccessPolicy& policy, const CallerInfo& caller);

// The error a refused call's promise is rejected with.
std::string refusal_text(std::string_view command);

}  // namespace tavro
