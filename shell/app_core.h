// What both backends share behind an AppHandle: managed state and the
// application-wide handlers. The backend keeps its own part behind `backend`.
#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "shell/shell.h"

namespace tavro::shell::detail {

struct Backend;  // defined by each backend
struct BackendDeleter {
  void operator()(Backend* backend) const;
};

struct AppCore {
  StateStore state;
  CommandRouter router;
  Context context;
  std::unique_ptr<Backend, BackendDeleter> backend;

  std::mutex handlers_mutex;
  std::vector<MenuEventHandler> menu_handlers;

  // Delivers a menu or tray item's id to every handler, in registration order.
  void dispatch_menu_event(const AppHandle& app, std::string_view id);
};

}  // namespace tavro::shell::detail

namespace tavro::shell {
template <class T>
T* AppHandle::state() const {
  return core_->state.get<T>();
}
}  // namespace tavro::shell
