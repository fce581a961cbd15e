/*
 * Delivers menu ids to the registered handlers and builds MenuItem values through named factories.
 * Each factory sets the kind and only the fields that kind uses.
 */
#include "shell/app_core.h"

namespace tavro::shell {

void detail::AppCore::dispatch_menu_event(const AppHandle& app, std::string_view id) {
  std::vector<MenuEventHandler> handlers;
  {
    std::lock_guard lock(handlers_mutex);
    // The list is copied under the lock and the handlers are called outside it. A handler can
    // therefore register another one without deadlocking, and a handler added during a dispatch
    // sees only later events.
    handlers = menu_handlers;
  }
  for (const auto& handler : handlers) handler(app, id);
}

MenuItem MenuItem::custom(std::string id, std::string label, std::string accelerator) {
  MenuItem item;
  item.kind = Kind::Custom;
  item.id = std::move(id);
  item.label = std::move(label);
  item.accelerator = std::move(accelerator);
  return item;
}

MenuItem MenuItem::of(StandardItem standard, std::string label) {
  MenuItem item;
  item.kind = Kind::Standard;
  item.standard = standard;
  item.label = std::move(label);
  return item;
}

MenuItem MenuItem::separator() { return MenuItem{}; }

MenuItem MenuItem::submenu(std::string title, std::vector<MenuItem> items) {
  MenuItem item;
  item.kind = Kind::Submenu;
  item.label = std::move(title);
  item.items = std::move(items);
  return item;
}

}  // namespace tavro::shell
