// The tray item: a status notifier item with the application icon and its
// menu, which the desktop opens on a primary click. Without a tray host the
// item simply stays unseen and the application runs on.
#include <libayatana-appindicator/app-indicator.h>

#include <cstdio>
#include <memory>
#include <string>

#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::gtk {
namespace {

constexpr const char* kTrayKey = "tavro-tray";
constexpr const char* kIconName = "tavro-tray";

// The indicator reads its icon from a file: the application icon, written
// into a directory of the tray's own under the runtime directory. The
// name is fixed, so a run that was killed leaves nothing the next one keeps.
struct IconFile {
  std::string dir;
  std::string path;

  IconFile() = default;
  IconFile(const IconFile&) = delete;
  IconFile& operator=(const IconFile&) = delete;
  ~IconFile() {
    if (!path.empty()) std::remove(path.c_str());
    if (!dir.empty()) std::remove(dir.c_str());
  }
};

Result<std::unique_ptr<IconFile>> write_icon(const std::string& application_id, std::string_view png) {
  auto icon = std::make_unique<IconFile>();
  // Without a runtime directory GLib answers the cache directory, where the
  // web views keep their data under the application id: hence the suffix.
  const std::string name = application_id + "-tray";
  std::unique_ptr<gchar, GFreeDeleter> dir(g_build_filename(g_get_user_runtime_dir(), name.c_str(), nullptr));
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) return error("the tray icon's directory could not be created");
  icon->dir = dir.get();
  std::unique_ptr<gchar, GFreeDeleter> path(g_build_filename(dir.get(), (std::string(kIconName) + ".png").c_str(), nullptr));
  GError* failure = nullptr;
  if (!g_file_set_contents(path.get(), png.data(), static_cast<gssize>(png.size()), &failure)) {
    std::string message = "the tray icon could not be written: " + std::string(failure->message);
    g_error_free(failure);
    return error(std::move(message));
  }
  icon->path = path.get();
  return icon;
}

// Everything the tray item needs for the application's lifetime. Released
// when the application shuts down, so the indicator leaves the tray and the
// icon file goes.
struct Tray {
  GObjectPtr<AppIndicator> indicator;
  std::unique_ptr<IconFile> icon;
};

void on_shutdown(GApplication* application, gpointer) { g_object_set_data(G_OBJECT(application), kTrayKey, nullptr); }

struct ItemId {
  std::weak_ptr<detail::AppCore> core;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
  const auto& item = *static_cast<ItemId*>(data);
  if (auto core = item.core.lock()) core->dispatch_menu_event(AppHandle(core), item.id);
}

Result<GObjectPtr<GtkWidget>> build_menu(const AppHandle& app, const std::vector<MenuItem>& items) {
  auto menu = GObjectPtr<GtkWidget>::retain(gtk_menu_new());
  for (const auto& spec : items) {
    if (spec.kind == MenuItem::Kind::Separator) {
      gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), gtk_separator_menu_item_new());
      continue;
    }
    if (spec.kind != MenuItem::Kind::Custom) return error("the tray menu holds custom items and separators only");
    GtkWidget* entry = gtk_menu_item_new_with_label(spec.label.c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.get()), entry);
    backend(app).signals.connect(entry, "activate", G_CALLBACK(on_item_activate), new ItemId{backend(app).core, spec.id},
                                 [](gpointer data, GClosure*) { delete static_cast<ItemId*>(data); });
  }
  gtk_widget_show_all(menu.get());
  return menu;
}

}  // namespace
}  // namespace tavro::shell::gtk

namespace tavro::shell {
using namespace gtk;

Status create_tray(const AppHandle& app, TraySpec spec) {
  // Indicators always open their menu on a primary click; there is no other
  // click to hand it to.
  auto status = on_main([&]() -> Status {
    auto& b = backend(app);
    auto menu = build_menu(app, spec.menu);
    if (!menu) return menu.error();
    // A new tray replaces the old one, whose icon file it is about to write.
    g_object_set_data(G_OBJECT(b.application), kTrayKey, nullptr);
    auto tray = std::make_unique<Tray>();
    const std::string& png = app.core().context.application_icon_png;
    const std::string id = app.core().context.application_id.empty() ? "tavro" : app.core().context.application_id;
    std::string icon_name = "application-x-executable";
    if (!png.empty()) {
      auto icon = write_icon(id, png);
      if (!icon) return icon.error();
      tray->icon = std::move(icon.value());
      icon_name = kIconName;
    }
    const auto category = APP_INDICATOR_CATEGORY_APPLICATION_STATUS;
    tray->indicator = GObjectPtr<AppIndicator>::adopt(
        tray->icon ? app_indicator_new_with_path(id.c_str(), icon_name.c_str(), category, tray->icon->dir.c_str())
                   : app_indicator_new(id.c_str(), icon_name.c_str(), category));
    if (!tray->indicator) return error("the tray item could not be created");
    app_indicator_set_menu(tray->indicator.get(), GTK_MENU(menu.value().get()));
    app_indicator_set_status(tray->indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
    g_object_set_data_full(G_OBJECT(b.application), kTrayKey, tray.release(), [](gpointer data) { delete static_cast<Tray*>(data); });
    b.signals.connect(b.application, "shutdown", G_CALLBACK(on_shutdown));
    return ok();
  });
  if (!status) return status;
  if (spec.handler) {
    std::lock_guard lock(app.core().handlers_mutex);
    app.core().menu_handlers.push_back(std::move(spec.handler));
  }
  return ok();
}

}  // namespace tavro::shell
