// State of the GTK backend behind an AppHandle. Only shell/gtk sees it.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "shell/app_core.h"
#include "shell/gtk/gobject_ptr.h"

namespace tavro::shell::detail {
struct Backend;
}

namespace tavro::shell::gtk {

// The press that is going on in a window, kept for a window move that page
// script asks for after the fact.
struct Press {
  guint button = 0;
  gint root_x = 0;
  gint root_y = 0;
  guint32 time = 0;
  bool held = false;
  bool move_started = false;
};

struct WindowRecord {
  std::string label;
  GtkWindow* window = nullptr;   // owned by the application
  GtkBox* box = nullptr;         // menu bar slot above the content
  GtkOverlay* overlay = nullptr; // the content area: shell view with portal views over it
  WebKitWebView* shell_view = nullptr;
  std::vector<WindowEventHandler> handlers;
  int last_width = -1;
  int last_height = -1;
  Press press;
  bool destroyed = false;
};

struct ViewRecord {
  detail::Backend* backend = nullptr;
  std::string label;
  std::string window;
  WebKitWebView* view = nullptr;  // owned by its overlay
  LogicalRect rect;
  NavigationHook hook;
};

}  // namespace tavro::shell::gtk

namespace tavro::shell::detail {

struct Backend {
  GtkApplication* application = nullptr;
  gtk::GObjectPtr<WebKitWebContext> web_context;
  gtk::GObjectPtr<WebKitSettings> settings;  // shared by every view
  gtk::GObjectPtr<GtkPageSetup> page_setup;  // shared by every print, margins 0
  std::map<std::string, std::unique_ptr<gtk::WindowRecord>, std::less<>> windows;
  std::map<std::string, std::unique_ptr<gtk::ViewRecord>, std::less<>> views;
  gtk::SignalSet signals;
  std::optional<int> exit_status;
  std::optional<Error> startup_error;
  bool activated = false;
  std::weak_ptr<AppCore> core;
};

}  // namespace tavro::shell::detail

namespace tavro::shell::gtk {

inline detail::Backend& backend(const AppHandle& app) { return *app.core().backend; }
AppHandle handle_of(detail::Backend& backend);

WindowRecord* find_window(const AppHandle& app, std::string_view label);
ViewRecord* find_view(const AppHandle& app, std::string_view label);
// The web view behind a label: a child view, or the window's own view.
WebKitWebView* find_web_view(const AppHandle& app, std::string_view label);

// Pieces of the backend set up by their own files.
void setup_web_context(const AppHandle& app);
Status create_window(const AppHandle& app, const WindowConfig& config);
void install_bridge(const AppHandle& app, WebKitWebView* view, std::string label, std::string window);
WebKitUserContentManager* new_content_manager();
// The decoded image, or nothing when the bytes are not an image.
GObjectPtr<GdkPixbuf> pixbuf_from_png(std::string_view png);
Status toggle_maximized(const AppHandle& app, std::string_view window);

}  // namespace tavro::shell::gtk
