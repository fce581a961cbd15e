// The menu bar: one GtkMenuBar at the top of every window, its accelerators
// in an accel group of that window. Custom items hand their id to the
// application-wide handlers; standard items act here, on their own window.
#include <set>
#include <string>
#include <utility>

#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::gtk {
namespace {

struct Accelerator {
  guint key = 0;
  GdkModifierType modifiers = GdkModifierType(0);
};

// "CmdOrCtrl+Shift+Z" and the like; the command key of other desktops is
// Control here. Answers no key for a text it does not understand.
Accelerator parse_accelerator(std::string_view text) {
  std::string gtk_form;
  while (true) {
    const auto plus = text.find('+', 1);  // a lone "+" is the key itself
    if (plus == std::string_view::npos) break;
    const std::string_view part = text.substr(0, plus);
    text.remove_prefix(plus + 1);
    if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control" || part == "Cmd" ||
        part == "Command") {
      gtk_form += "<Control>";
    } else if (part == "Shift") {
      gtk_form += "<Shift>";
    } else if (part == "Alt" || part == "Option") {
      gtk_form += "<Alt>";
    } else if (part == "Super") {
      gtk_form += "<Super>";
    } else {
      return {};
    }
  }
  gtk_form += text == "+" ? "plus" : std::string(text);
  Accelerator accelerator;
  gtk_accelerator_parse(gtk_form.c_str(), &accelerator.key, &accelerator.modifiers);
  return accelerator;
}

// The desktop's own labels and keys for the standard items.
struct StandardForm {
  const char* label;
  const char* accelerator;
};

StandardForm standard_form(StandardItem item) {
  switch (item) {
    case StandardItem::About: return {"About", ""};
    case StandardItem::Quit: return {"Quit", "Ctrl+Q"};
    case StandardItem::Undo: return {"Undo", "Ctrl+Z"};
    case StandardItem::Redo: return {"Redo", "Ctrl+Shift+Z"};
    case StandardItem::Cut: return {"Cut", "Ctrl+X"};
    case StandardItem::Copy: return {"Copy", "Ctrl+C"};
    case StandardItem::Paste: return {"Paste", "Ctrl+V"};
    case StandardItem::SelectAll: return {"Select All", "Ctrl+A"};
    case StandardItem::Minimize: return {"Minimize", ""};
    case StandardItem::Zoom: return {"Zoom", ""};
    case StandardItem::Fullscreen: return {"Toggle Full Screen", "F11"};
    case StandardItem::CloseWindow: return {"Close Window", "Ctrl+W"};
  }
  return {"", ""};
}

// What an item does when it is chosen, kept alive by its signal connection.
struct ItemAction {
  std::weak_ptr<detail::AppCore> core;
  std::string window;
  MenuItem::Kind kind = MenuItem::Kind::Custom;
  StandardItem standard = StandardItem::About;
  std::string id;
};

void free_action(gpointer data, GClosure*) { delete static_cast<ItemAction*>(data); }

void show_about(const AppHandle& app, GtkWindow* parent) {
  const Context& context = app.core().context;
  auto logo = pixbuf_from_png(context.application_icon_png);
  // One dialog per window: GTK keeps it and presents it again next time.
  gtk_show_about_dialog(parent, "program-name", context.application_name.c_str(), "version", context.version.c_str(),
                        "logo", logo.get(), nullptr);
}

// The editing commands reach whichever web view has the keyboard focus.
void edit_focused_view(GtkWindow* window, const char* command) {
  GtkWidget* focused = gtk_window_get_focus(window);
  if (focused != nullptr && WEBKIT_IS_WEB_VIEW(focused)) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(focused), command);
}

void act_standard(const AppHandle& app, const ItemAction& action) {
  if (action.standard == StandardItem::Quit) {
    exit_app(app, 0);
    return;
  }
  WindowRecord* record = find_window(app, action.window);
  if (record == nullptr) return;
  GtkWindow* window = record->window;
  switch (action.standard) {
    case StandardItem::About: show_about(app, window); break;
    case StandardItem::Undo: edit_focused_view(window, WEBKIT_EDITING_COMMAND_UNDO); break;
    case StandardItem::Redo: edit_focused_view(window, WEBKIT_EDITING_COMMAND_REDO); break;
    case StandardItem::Cut: edit_focused_view(window, WEBKIT_EDITING_COMMAND_CUT); break;
    case StandardItem::Copy: edit_focused_view(window, WEBKIT_EDITING_COMMAND_COPY); break;
    case StandardItem::Paste: edit_focused_view(window, WEBKIT_EDITING_COMMAND_PASTE); break;
    case StandardItem::SelectAll: edit_focused_view(window, WEBKIT_EDITING_COMMAND_SELECT_ALL); break;
    case StandardItem::Minimize: gtk_window_iconify(window); break;
    case StandardItem::Zoom: (void)toggle_maximized(app, action.window); break;
    case StandardItem::Fullscreen:
      if (auto fullscreen = is_fullscreen(app, action.window)) (void)set_fullscreen(app, action.window, !fullscreen.value());
      break;
    case StandardItem::CloseWindow: gtk_window_close(window); break;
    case StandardItem::Quit: break;
  }
}

void on_item_activate(GtkMenuItem*, gpointer data) {
  const auto& action = *static_cast<ItemAction*>(data);
  auto core = action.core.lock();
  if (!core) return;
  const AppHandle app(core);
  if (action.kind == MenuItem::Kind::Custom) {
    core->dispatch_menu_event(app, action.id);
  } else {
    act_standard(app, action);
  }
}

using Widget = GObjectPtr<GtkWidget>;

// Builds the items of one window's menus. A key already taken by an earlier
// item is shown on the later one but fires only the first.
struct MenuBuilder {
  const AppHandle& app;
  std::string window;
  GtkAccelGroup* accel_group;
  std::set<std::pair<guint, GdkModifierType>> taken;

  Result<Widget> item(const MenuItem& spec) {
    switch (spec.kind) {
      case MenuItem::Kind::Separator: return Widget::retain(gtk_separator_menu_item_new());
      case MenuItem::Kind::Submenu: return submenu(spec);
      case MenuItem::Kind::Custom:
      case MenuItem::Kind::Standard: return action_item(spec);
    }
    return error("unknown menu item kind");
  }

  Result<Widget> submenu(const MenuItem& spec) {
    auto menu = Widget::retain(gtk_menu_new());
    gtk_menu_set_accel_group(GTK_MENU(menu.get()), accel_group);
    for (const auto& child : spec.items) {
      auto built = item(child);
      if (!built) return built.error();
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), built.value().get());
    }
    auto entry = Widget::retain(gtk_menu_item_new_with_label(spec.label.c_str()));
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry.get()), menu.get());
    return entry;
  }

  Result<Widget> action_item(const MenuItem& spec) {
    const bool standard = spec.kind == MenuItem::Kind::Standard;
    const StandardForm form = standard ? standard_form(spec.standard) : StandardForm{"", ""};
    std::string label = spec.label;
    if (label.empty() && standard) {
      label = form.label;
      const auto& name = app.core().context.application_name;
      if ((spec.standard == StandardItem::About || spec.standard == StandardItem::Quit) && !name.empty()) label += " " + name;
    }
    if (label.empty()) return error("menu item \"" + spec.id + "\" has no label");
    const std::string accelerator_text = spec.accelerator.empty() ? form.accelerator : spec.accelerator;

    auto entry = Widget::retain(gtk_menu_item_new_with_label(label.c_str()));
    if (!accelerator_text.empty()) {
      const Accelerator accelerator = parse_accelerator(accelerator_text);
      if (accelerator.key == 0) return error("menu item \"" + label + "\" has an invalid accelerator \"" + accelerator_text + "\"");
      if (taken.insert({accelerator.key, accelerator.modifiers}).second) {
        gtk_widget_add_accelerator(entry.get(), "activate", accel_group, accelerator.key, accelerator.modifiers, GTK_ACCEL_VISIBLE);
      } else {
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(entry.get()))), accelerator.key, accelerator.modifiers);
      }
    }
    backend(app).signals.connect(entry.get(), "activate", G_CALLBACK(on_item_activate),
                                 new ItemAction{backend(app).core, window, spec.kind, spec.standard, spec.id}, free_action);
    return entry;
  }
};

// What is installed on a window, kept on it so that a new menu replaces it.
struct Installed {
  Widget bar;
  GObjectPtr<GtkAccelGroup> accel_group;
};

constexpr const char* kInstalledKey = "tavro-menu-bar";

// Takes the window's menu bar and its keys away; when the window itself goes,
// its data only drops our references.
void remove_installed(GtkWindow* window) {
  auto* installed = static_cast<Installed*>(g_object_steal_data(G_OBJECT(window), kInstalledKey));
  if (installed == nullptr) return;
  gtk_window_remove_accel_group(window, installed->accel_group.get());
  gtk_widget_destroy(installed->bar.get());
  delete installed;
}

Status install_on(const AppHandle& app, WindowRecord& record, const std::vector<MenuItem>& submenus) {
  auto accel_group = GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new());
  MenuBuilder builder{app, record.label, accel_group.get(), {}};
  auto bar = Widget::retain(gtk_menu_bar_new());
  for (const auto& submenu : submenus) {
    if (submenu.kind != MenuItem::Kind::Submenu) return error("the menu bar holds submenus only");
    auto built = builder.item(submenu);
    if (!built) return built.error();
    gtk_menu_shell_append(GTK_MENU_SHELL(bar.get()), built.value().get());
  }
  remove_installed(record.window);
  gtk_window_add_accel_group(record.window, accel_group.get());
  gtk_box_pack_start(record.box, bar.get(), FALSE, FALSE, 0);
  gtk_widget_show_all(bar.get());
  g_object_set_data_full(G_OBJECT(record.window), kInstalledKey, new Installed{std::move(bar), std::move(accel_group)},
                         [](gpointer data) { delete static_cast<Installed*>(data); });
  return ok();
}

}  // namespace
}  // namespace tavro::shell::gtk

namespace tavro::shell {
using namespace gtk;

Status set_application_menu(const AppHandle& app, std::vector<MenuItem> submenus) {
  return on_main([&]() -> Status {
    for (auto& [label, record] : backend(app).windows) {
      if (record->destroyed) continue;
      if (auto status = install_on(app, *record, submenus); !status) return status;
    }
    return ok();
  });
}

}  // namespace tavro::shell
