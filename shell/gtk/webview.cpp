// Child web views: creation with their start-up script and navigation hook,
// and the view operations. Views are placed over the window's own view by the
// overlay, at the rectangles stored here.
#include <string>

#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::gtk {
namespace {

// Answers an empty string when the request carries no URI.
std::string request_uri(WebKitNavigationAction* action) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri != nullptr ? uri : "";
}

// about:blank and about:srcdoc frames load nothing from anywhere: no hook is asked.
bool hook_allows(ViewRecord* record, const std::string& uri) {
  // rfind at position 0 is a starts-with test. With no hook, every navigation passes; if the core
  // is already gone, navigation is allowed too.
  if (!record->hook || uri.rfind("about:", 0) == 0) return true;
  auto core = record->backend->core.lock();
  return !core || record->hook(AppHandle(core), uri);
}

// Every navigation the engine submits, main frame and sub-frames alike, asks
// the hook. A request for a new window that the hook allows stays in this view.
gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  // data is the ViewRecord owned by the backend's views map, connected at creation.
  auto* record = static_cast<ViewRecord*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const std::string uri = request_uri(action);
      const bool allowed = hook_allows(record, uri);
      // An allowed plain navigation goes ahead. An allowed new-window request is ignored and
      // loaded here instead: a target=_blank link to X loads X in this view. A refused request of
      // either type is ignored.
      if (allowed && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
        return TRUE;
      }
      webkit_policy_decision_ignore(decision);
      // This load raises a new navigation-action decision, so the hook is asked a second time for
      // the same URI.
      if (allowed) webkit_web_view_load_uri(view, uri.c_str());
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      // A main-frame response whose type the engine cannot display becomes a download, which then
      // reaches the context's download-started handler.
      if (webkit_response_policy_decision_is_main_frame_main_resource(response) &&
          !webkit_response_policy_decision_is_mime_type_supported(response)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      // FALSE leaves every other response to the default handling.
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Script that opens a window bypasses the policy decision; the hook still
// decides, and an allowed page opens in this view instead of a new window.
GtkWidget* on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  // Returning nullptr means no new view is created. An empty or about:blank target, such as
  // window.open() called with no address, loads nothing.
  auto* record = static_cast<ViewRecord*>(data);
  const std::string uri = request_uri(action);
  if (!uri.empty() && uri != "about:blank" && hook_allows(record, uri)) webkit_web_view_load_uri(view, uri.c_str());
  return nullptr;
}

// The lambda runs on the main thread while this thread waits, so the references it captures stay
// valid. The label may name a child view or a window's shell view.
Status with_view(const AppHandle& app, std::string_view label, const std::function<void(WebKitWebView*)>& op) {
  return on_main([&]() -> Status {
    WebKitWebView* view = find_web_view(app, label);
    if (view == nullptr) return error("web view not found: " + std::string(label));
    op(view);
    return ok();
  });
}

// Changes where a child view lies; the overlay places it there at its next layout.
Status update_rect(const AppHandle& app, std::string_view label, const std::function<void(LogicalRect&)>& change) {
  // Only child views have a rect, so window labels fail here. Queueing a resize on the parent, the
  // overlay, makes it lay the view out again at the new rect.
  return on_main([&]() -> Status {
    auto* record = find_view(app, label);
    if (record == nullptr) return error("web view not found: " + std::string(label));
    change(record->rect);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(record->view))) gtk_widget_queue_resize(parent);
    return ok();
  });
}

}  // namespace

// A view whose window can no longer be found counts as absent, even though it is still in the map.
ViewRecord* find_view(const AppHandle& app, std::string_view label) {
  auto& views = backend(app).views;
  auto it = views.find(label);
  if (it == views.end()) return nullptr;
  auto* window = find_window(app, it->second->window);
  return window != nullptr ? it->second.get() : nullptr;
}

// Child view labels are checked before window labels; creation refuses a child label equal to its
// own window's label.
WebKitWebView* find_web_view(const AppHandle& app, std::string_view label) {
  if (auto* view = find_view(app, label)) return view->view;
  if (auto* window = find_window(app, label)) return window->shell_view;
  return nullptr;
}

WebKitUserContentManager* new_content_manager() { return webkit_user_content_manager_new(); }

}  // namespace tavro::shell::gtk

namespace tavro::shell {
using namespace gtk;

Status create_child_webview(const AppHandle& app, std::string_view window, ChildWebView spec) {
  return on_main([&]() -> Status {
    auto& b = backend(app);
    auto* parent = find_window(app, window);
    if (parent == nullptr) return error("window not found");
    // The label is checked against every child view and against the parent window's label only,
    // not against other windows' labels.
    if (b.views.count(spec.label) > 0 || spec.label == parent->label) return error("a web view with this label exists");

    auto content = GObjectPtr<WebKitUserContentManager>::adopt(new_content_manager());
    if (!spec.init_script.empty()) {
      // The script runs at document start in the top frame only; sub-frames do not get it. The
      // content manager keeps its own reference, so ours is released.
      WebKitUserScript* script = webkit_user_script_new(spec.init_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
      webkit_user_content_manager_add_script(content.get(), script);
      webkit_user_script_unref(script);
    }
    // Child views of one window show one site: they share a web process.
    WebKitWebView* related = nullptr;
    // The first child of the same window found in the map is used; the related-view property also
    // supplies the web context, so that branch does not set one.
    for (const auto& [label, view] : b.views) {
      if (view->window == parent->label) {
        related = view->view;
        break;
      }
    }
    auto* view = WEBKIT_WEB_VIEW(related != nullptr
                                     ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", b.settings.get(),
                                                    "user-content-manager", content.get(), nullptr)
                                     : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", b.web_context.get(), "settings",
                                                    b.settings.get(), "user-content-manager", content.get(), nullptr));
    // The record goes into the map before the signals connect, and raw stays valid for as long as
    // the map holds it.
    auto record = std::make_unique<ViewRecord>();
    record->backend = &b;
    record->label = spec.label;
    record->window = parent->label;
    record->view = view;
    record->rect = spec.rect;
    record->hook = std::move(spec.on_navigation);
    auto* raw = record.get();
    b.views[spec.label] = std::move(record);

    // The overlay positions the view using record->rect.
    gtk_overlay_add_overlay(parent->overlay, GTK_WIDGET(view));
    b.signals.connect(view, "decide-policy", G_CALLBACK(on_decide_policy), raw);
    b.signals.connect(view, "create", G_CALLBACK(on_create), raw);
    install_bridge(app, view, spec.label, parent->label);
    gtk_widget_show(GTK_WIDGET(view));
    // The load comes after the policy signals are connected, so the first navigation already goes
    // through the hook.
    webkit_web_view_load_uri(view, spec.url.c_str());
    return ok();
  });
}

bool webview_exists(const AppHandle& app, std::string_view label) {
  return on_main([&] { return find_web_view(app, label) != nullptr; });
}

Status show(const AppHandle& app, std::string_view label) {
  return with_view(app, label, [](WebKitWebView* view) { gtk_widget_show(GTK_WIDGET(view)); });
}

Status hide(const AppHandle& app, std::string_view label) {
  return with_view(app, label, [](WebKitWebView* view) { gtk_widget_hide(GTK_WIDGET(view)); });
}

Status focus(const AppHandle& app, std::string_view label) {
  return with_view(app, label, [](WebKitWebView* view) { gtk_widget_grab_focus(GTK_WIDGET(view)); });
}

// Only width and height change; x and y are kept.
Status set_size(const AppHandle& app, std::string_view label, double width, double height) {
  return update_rect(app, label, [&](LogicalRect& rect) {
    rect.width = width;
    rect.height = height;
  });
}

// Only x and y change; width and height are kept.
Status set_position(const AppHandle& app, std::string_view label, double x, double y) {
  return update_rect(app, label, [&](LogicalRect& rect) {
    rect.x = x;
    rect.y = y;
  });
}

Status eval(const AppHandle& app, std::string_view label, std::string script) {
  return with_view(app, label, [&](WebKitWebView* view) {
    // No callback is given, so the result and any script error are dropped. The explicit length
    // means the script needs no terminating NUL.
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  });
}

Status reload(const AppHandle& app, std::string_view label) {
  return with_view(app, label, [](WebKitWebView* view) { webkit_web_view_reload(view); });
}

Status print(const AppHandle& app, std::string_view label) {
  return on_main([&]() -> Status {
    WebKitWebView* view = find_web_view(app, label);
    if (view == nullptr) return error("web view not found: " + std::string(label));
    auto& b = backend(app);
    // The page setup is created once, with zero margins on all four sides, and reused for every
    // later print.
    if (!b.page_setup) {
      b.page_setup = GObjectPtr<GtkPageSetup>::adopt(gtk_page_setup_new());
      for (auto* set : {gtk_page_setup_set_top_margin, gtk_page_setup_set_right_margin, gtk_page_setup_set_bottom_margin,
                        gtk_page_setup_set_left_margin}) {
        set(b.page_setup.get(), 0, GTK_UNIT_POINTS);
      }
    }
    auto operation = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
    webkit_print_operation_set_page_setup(operation.get(), b.page_setup.get());
    // If the view is not inside a window, the print dialog opens with no parent.
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    // The dialog's own main loop keeps the operation alive until it is answered.
    webkit_print_operation_run_dialog(operation.get(), GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr);
    // Answers ok whatever the user chooses in the dialog.
    return ok();
  });
}

}  // namespace tavro::shell
