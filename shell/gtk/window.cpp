// Windows: creation from their configuration, geometry, full screen, window
// moves and window events.
#include <string>

#include "core/drag_zones.h"
#include "core/layout.h"
#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::gtk {
namespace {

// Looks up the backend through the pointer that create_window stores on the GTK window. If that
// pointer is missing or the application core has already gone, the event is dropped. Otherwise
// each handler registered for this window is called with a fresh handle.
void emit(WindowRecord* record, WindowEvent event) {
  auto* b = static_cast<detail::Backend*>(g_object_get_data(G_OBJECT(record->window), "tavro-backend"));
  if (b == nullptr) return;
  // The core is held weakly here, so a window outliving the application core delivers nothing
  // instead of building a handle to a freed core.
  auto core = b->core.lock();
  if (!core) return;
  const AppHandle app(core);
  // Looping over a copy keeps the loop valid when a handler pushes onto record->handlers; a
  // handler added during dispatch is first called on the next event.
  const auto handlers = record->handlers;  // a handler may register another
  for (const auto& handler : handlers) handler(app, event);
}

// Portal views lie over the shell view at the rectangles the layout gave them.
gboolean on_child_position(GtkOverlay*, GtkWidget* widget, GdkRectangle* allocation, gpointer data) {
  // Matches the widget by pointer against every registered portal view; a widget not found there,
  // such as the shell view, gets FALSE so the overlay places it by its own rules.
  auto* b = static_cast<detail::Backend*>(data);
  for (const auto& [label, view] : b->views) {
    if (GTK_WIDGET(view->view) != widget) continue;
    allocation->x = static_cast<int>(view->rect.x);
    allocation->y = static_cast<int>(view->rect.y);
    // Logical coordinates are truncated to whole pixels and each side is raised to at least 1, so
    // a rect 0.6 wide becomes 0 and then 1.
    allocation->width = std::max(1, static_cast<int>(view->rect.width));
    allocation->height = std::max(1, static_cast<int>(view->rect.height));
    return TRUE;
  }
  return FALSE;
}

// Only real changes count: laying out the children allocates the overlay again.
// The event is delivered after this allocation has finished, since a new
// layout asked for in the middle of it would be lost.
void on_content_allocated(GtkWidget*, GdkRectangle* allocation, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  // The stored size is updated before posting, so a burst of allocations with the same new size
  // posts one Resized event.
  if (allocation->width == record->last_width && allocation->height == record->last_height) return;
  record->last_width = allocation->width;
  record->last_height = allocation->height;
  // The task checks destroyed because the window can be torn down between posting and running;
  // on_destroy sets that flag.
  post_to_main([record] {
    if (!record->destroyed) emit(record, WindowEvent::Resized);
  });
}

// Every notification of the scale-factor property becomes an event, with no comparison against the
// previous factor.
void on_scale_changed(GObject*, GParamSpec*, gpointer data) { emit(static_cast<WindowRecord*>(data), WindowEvent::ScaleFactorChanged); }

// GTK sends configure events for size changes as well as moves, and each one is reported as Moved;
// FALSE lets GTK keep handling it.
gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  emit(static_cast<WindowRecord*>(data), WindowEvent::Moved);
  return FALSE;
}

// CloseRequested is only a notice, because the return value is fixed and handlers cannot veto the
// close.
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  emit(static_cast<WindowRecord*>(data), WindowEvent::CloseRequested);
  return FALSE;  // never intercepted: the window closes
}

gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
  emit(static_cast<WindowRecord*>(data), WindowEvent::Focused);
  return FALSE;
}

gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
  emit(static_cast<WindowRecord*>(data), WindowEvent::Unfocused);
  return FALSE;
}

// Handlers see Destroyed while the record still counts as live; only afterwards is it flagged, and
// from then on find_window and pending resize tasks treat it as gone.
void on_destroy(GtkWidget*, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  emit(record, WindowEvent::Destroyed);
  record->destroyed = true;
}

// Needs a press recorded by on_shell_press that is still held. The move_started flag stops a
// second move from the same press, for example a header press that already moved the window
// followed by start_dragging from page script.
void begin_move(WindowRecord* record) {
  auto& press = record->press;
  if (!press.held || press.move_started) return;  // one press moves the window once
  press.move_started = true;
  // Uses the stored button, root coordinates and timestamp, so a move requested later still starts
  // from where the press happened.
  gtk_window_begin_move_drag(record->window, static_cast<gint>(press.button), press.root_x, press.root_y, press.time);
}

// The header strip stands in for a title bar: a left press in its free zones
// moves the window, and any press there gives the shell view the keyboard.
gboolean on_shell_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* record = static_cast<WindowRecord*>(data);
  // Double and triple press events leave the stored press untouched.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // Every single press anywhere in the shell view is stored as held and not yet moved;
  // start_dragging relies on this.
  record->press = {event->button, static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time, true, false};
  // event->y is in view coordinates, so only presses in the top kHeaderHeight band take focus or
  // can start a move.
  if (event->y < kHeaderHeight) {
    gtk_widget_grab_focus(widget);
    const double width = gtk_widget_get_allocated_width(widget);
    // The drag-zone test gets the view's current allocated width, and only button 1 can move the
    // window.
    if (event->button == 1 && in_drag_zone(event->x, event->y, width)) begin_move(record);
  }
  return FALSE;  // the page still sees the press
}

gboolean on_shell_release(GtkWidget*, GdkEventButton*, gpointer data) {
  // Clearing held makes a later start_dragging fail with "no press to drag with"; move_started is
  // reset by the next press.
  static_cast<WindowRecord*>(data)->press.held = false;
  return FALSE;
}

// The shell view shows the shell page and nothing else, so no stray link or
// dropped file can take the header bar away.
gboolean on_shell_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Other decision types, such as responses, return FALSE so WebKit applies its default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string local = std::string(kLocalOrigin) + "/";
  // rfind at position 0 is a starts-with test; new-window requests are refused even for local
  // URLs.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri.rfind(local, 0) == 0) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  // TRUE tells WebKit this handler made the decision.
  return TRUE;
}

void set_icons(const Context& context) {
  GList* icons = nullptr;
  // Only a buffer of exactly 32 × 32 × 4 = 4096 bytes is used; any other size is skipped without
  // an error.
  if (context.window_icon_rgba.size() == 32u * 32u * 4u) {
    // The pixbuf points into a heap copy that its destroy callback deletes, so the pixels stay
    // valid whatever happens to the context.
    auto* copy = new std::vector<std::uint8_t>(context.window_icon_rgba);
    // The row stride is 128 bytes, which is 32 pixels of 4 bytes each, with alpha present.
    icons = g_list_append(icons, gdk_pixbuf_new_from_data(copy->data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4,
                                                          [](guchar*, gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
                                                          copy));
  }
  // An empty PNG or one that fails to decode simply adds no large icon.
  if (!context.application_icon_png.empty()) {
    // The list takes over the reference.
    if (auto large = pixbuf_from_png(context.application_icon_png)) icons = g_list_append(icons, g_object_ref(large.get()));
  }
  if (icons != nullptr) gtk_window_set_default_icon_list(icons);
  // Drops the list's own references on its pixbufs, including the one taken by g_object_ref above.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

Status create_window(const AppHandle& app, const WindowConfig& config) {
  auto& b = backend(app);
  // The default icon list is reset on every window creation, before the new window exists.
  set_icons(app.core().context);
  auto record = std::make_unique<WindowRecord>();
  record->label = config.label;
  record->window = GTK_WINDOW(gtk_application_window_new(b.application));
  // The unique_ptr frees the half-built record on this early return.
  if (record->window == nullptr) return error("window could not be created");
  // This is the pointer that emit reads back; without it no window events are delivered.
  g_object_set_data(G_OBJECT(record->window), "tavro-backend", &b);
  gtk_window_set_title(record->window, config.title.c_str());
  gtk_window_set_default_size(record->window, static_cast<int>(config.width), static_cast<int>(config.height));
  GdkGeometry hints{};
  hints.min_width = static_cast<int>(config.min_width);
  hints.min_height = static_cast<int>(config.min_height);
  gtk_window_set_geometry_hints(record->window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(record->window, GTK_WIN_POS_CENTER);

  // The overlay is packed at the end and expands, so anything packed at the start of the box sits
  // above the content area.
  record->box = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  record->overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_box_pack_end(record->box, GTK_WIDGET(record->overlay), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(record->window), GTK_WIDGET(record->box));

  // adopt takes over the reference returned by new_content_manager, and the view is given the
  // manager at construction.
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(new_content_manager());
  record->shell_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", b.web_context.get(), "settings",
                                                    b.settings.get(), "user-content-manager", content.get(), nullptr));
  gtk_container_add(GTK_CONTAINER(record->overlay), GTK_WIDGET(record->shell_view));
  install_bridge(app, record->shell_view, config.label, config.label);

  // The raw pointer stays valid after the unique_ptr is moved into b.windows, because moving it
  // does not move the record.
  auto* raw = record.get();
  // Child positioning looks up portal views in b.views, so this handler gets the backend instead
  // of the record.
  b.signals.connect(record->overlay, "get-child-position", G_CALLBACK(on_child_position), &b);
  b.signals.connect(record->overlay, "size-allocate", G_CALLBACK(on_content_allocated), raw);
  b.signals.connect(record->window, "notify::scale-factor", G_CALLBACK(on_scale_changed), raw);
  b.signals.connect(record->window, "configure-event", G_CALLBACK(on_configure), raw);
  b.signals.connect(record->window, "delete-event", G_CALLBACK(on_delete), raw);
  b.signals.connect(record->window, "focus-in-event", G_CALLBACK(on_focus_in), raw);
  b.signals.connect(record->window, "focus-out-event", G_CALLBACK(on_focus_out), raw);
  b.signals.connect(record->window, "destroy", G_CALLBACK(on_destroy), raw);
  b.signals.connect(record->shell_view, "button-press-event", G_CALLBACK(on_shell_press), raw);
  b.signals.connect(record->shell_view, "button-release-event", G_CALLBACK(on_shell_release), raw);
  b.signals.connect(record->shell_view, "decide-policy", G_CALLBACK(on_shell_decide_policy), nullptr);

  const std::string entry = std::string(kLocalOrigin) + "/" + config.entry;
  webkit_web_view_load_uri(record->shell_view, entry.c_str());
  // No handlers can be registered for this record yet, so events raised while showing reach none.
  gtk_widget_show_all(GTK_WIDGET(record->window));
  gtk_window_present(record->window);
  // Stored under its label, where find_window and every window operation look it up.
  b.windows[config.label] = std::move(record);
  return ok();
}

WindowRecord* find_window(const AppHandle& app, std::string_view label) {
  auto& windows = backend(app).windows;
  auto it = windows.find(label);
  // Unknown labels and records flagged destroyed both read as absent.
  return it == windows.end() || it->second->destroyed ? nullptr : it->second.get();
}

GObjectPtr<GdkPixbuf> pixbuf_from_png(std::string_view png) {
  auto loader = GObjectPtr<GdkPixbufLoader>::adopt(gdk_pixbuf_loader_new());
  // The data must be written and the loader closed successfully; either failure gives an empty
  // pointer.
  if (!gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) ||
      !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    return {};
  }
  // The loader owns its pixbuf, so retain adds a reference that lets the image outlive the loader.
  return GObjectPtr<GdkPixbuf>::retain(gdk_pixbuf_loader_get_pixbuf(loader.get()));
}

}  // namespace tavro::shell::gtk

namespace tavro::shell {
using namespace gtk;

bool window_exists(const AppHandle& app, std::string_view window) {
  // The lookup runs through on_main, on the thread where records are created and flagged
  // destroyed.
  return on_main([&] { return find_window(app, window) != nullptr; });
}

Result<double> scale_factor(const AppHandle& app, std::string_view window) {
  return on_main([&]() -> Result<double> {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // GTK's scale factor is an integer, such as 1 or 2, returned as a double.
    return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(record->window)));
  });
}

Result<PhysicalSize> inner_size(const AppHandle& app, std::string_view window) {
  return on_main([&]() -> Result<PhysicalSize> {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // The overlay is measured instead of the window, so anything packed above it is excluded.
    GtkWidget* content = GTK_WIDGET(record->overlay);
    if (!gtk_widget_get_realized(content)) return error("window not laid out yet");
    const double scale = gtk_widget_get_scale_factor(content);
    // Logical allocation times the integer scale: 1440 × 852 at scale 2 gives 2880 × 1704.
    return PhysicalSize{gtk_widget_get_allocated_width(content) * scale, gtk_widget_get_allocated_height(content) * scale};
  });
}

Result<bool> is_fullscreen(const AppHandle& app, std::string_view window) {
  return on_main([&]() -> Result<bool> {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(record->window));
    if (gdk == nullptr) return error("window not realized");
    // Reads the GdkWindow's state flags, so a full-screen request that GTK has not yet applied
    // still reads false.
    return (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  });
}

Status set_fullscreen(const AppHandle& app, std::string_view window, bool fullscreen) {
  return on_main([&]() -> Status {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    if (fullscreen) {
      gtk_window_fullscreen(record->window);
    } else {
      gtk_window_unfullscreen(record->window);
    }
    return ok();
  });
}

Status start_dragging(const AppHandle& app, std::string_view window) {
  return on_main([&]() -> Status {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // Fails only when no press is held; if that press already began a move, begin_move does
    // nothing and ok is still returned.
    if (!record->press.held) return error("no press to drag with");
    begin_move(record);
    return ok();
  });
}

Status gtk::toggle_maximized(const AppHandle& app, std::string_view window) {
  return on_main([&]() -> Status {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // The choice follows GTK's current maximized state at the time of the call.
    if (gtk_window_is_maximized(record->window)) {
      gtk_window_unmaximize(record->window);
    } else {
      gtk_window_maximize(record->window);
    }
    return ok();
  });
}

Status on_window_event(const AppHandle& app, std::string_view window, WindowEventHandler handler) {
  return on_main([&]() -> Status {
    auto* record = find_window(app, window);
    if (record == nullptr) return error("window not found");
    // The handler is appended on the main thread, the same thread where emit copies the list.
    record->handlers.push_back(std::move(handler));
    return ok();
  });
}

}  // namespace tavro::shell
