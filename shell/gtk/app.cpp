// The application: GtkApplication with its event loop, start-up in order,
// tasks handed to the main thread, and the exit status.
#include <cstdio>

#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell::detail {
void BackendDeleter::operator()(Backend* backend) const { delete backend; }
}  // namespace tavro::shell::detail

namespace tavro::shell::gtk {
namespace {

// The data for the activate signal holds the core weakly, so the signal never keeps AppCore alive.
// The closure's destroy notifier deletes it when the handler is disconnected.
struct Activation {
  std::weak_ptr<detail::AppCore> core;
  std::function<Status(const AppHandle&)> setup;
};

// Only the first error is kept; quitting makes g_application_run return so that run can report it.
void fail_startup(detail::Backend& b, Error error) {
  if (!b.startup_error) b.startup_error = std::move(error);
  g_application_quit(G_APPLICATION(b.application));
}

// The first activation builds the windows and runs setup; a later one (a
// second launch, forwarded over the session bus) brings the window forward.
void on_activate(GApplication*, gpointer data) {
  auto* activation = static_cast<Activation*>(data);
  auto core = activation->core.lock();
  // A released core leaves nothing to activate.
  if (!core) return;
  const AppHandle app(core);
  auto& b = backend(app);
  // A repeated activation presents every window not yet destroyed and runs setup no more.
  if (b.activated) {
    for (auto& [label, window] : b.windows) {
      if (!window->destroyed) gtk_window_present(window->window);
    }
    return;
  }
  b.activated = true;
  // Setup may take a while; nothing may quit the application meanwhile.
  g_application_hold(G_APPLICATION(b.application));
  setup_web_context(app);
  for (const auto& config : core->context.windows) {
    // On each failure path the hold is released before quitting, so hold and release stay paired.
    if (auto status = create_window(app, config); !status) {
      g_application_release(G_APPLICATION(b.application));
      fail_startup(b, status.error());
      return;
    }
  }
  if (activation->setup) {
    if (auto status = activation->setup(app); !status) {
      // Setup failed after the windows were built, so they are destroyed before the error is
      // reported.
      for (auto& [label, window] : b.windows) {
        if (!window->destroyed) gtk_widget_destroy(GTK_WIDGET(window->window));
      }
      g_application_release(G_APPLICATION(b.application));
      fail_startup(b, status.error());
      return;
    }
  }
  g_application_release(G_APPLICATION(b.application));
}

}  // namespace

AppHandle handle_of(detail::Backend& b) { return AppHandle(b.core.lock()); }

}  // namespace tavro::shell::gtk

namespace tavro::shell {
using namespace gtk;

Result<int> run(Builder builder, Context context) {
  auto core = std::make_shared<detail::AppCore>();
  core->state = std::move(builder.state);
  core->router = std::move(builder.router);
  core->context = std::move(context);
  core->backend.reset(new detail::Backend);
  // The backend points back at the core only weakly; handle_of rebuilds an AppHandle from it.
  core->backend->core = core;
  auto& b = *core->backend;

  // The reference from gtk_application_new is adopted, so it is dropped when run returns.
  auto application = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(core->context.application_id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  b.application = application.get();
  g_set_application_name(core->context.application_name.c_str());
  b.signals.connect(application.get(), "activate", G_CALLBACK(on_activate),
                    new Activation{core, std::move(builder.setup)},
                    [](gpointer data, GClosure*) { delete static_cast<Activation*>(data); });

  const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);

  // Handlers are disconnected before windows and views are cleared, so no callback sees a
  // half-torn backend; this also deletes the Activation.
  b.signals.disconnect_all();
  // Precedence: a startup error, then the status given to exit_app, then a nonzero run status as
  // an error, else the run status. For example, exit_app(app, 3) followed by a run status of 0
  // yields 3.
  Result<int> result = status;
  if (b.startup_error) {
    result = *b.startup_error;
  } else if (b.exit_status) {
    result = *b.exit_status;
  } else if (status != 0) {
    result = error("the application could not start (status " + std::to_string(status) + ")");
  }
  b.windows.clear();
  b.views.clear();
  b.application = nullptr;
  return result;
}

void exit_app(const AppHandle& app, int status) {
  on_main([&] {
    auto& b = backend(app);
    // The first requested status wins; a second exit_app call only quits again.
    if (!b.exit_status) b.exit_status = status;
    if (b.application != nullptr) g_application_quit(G_APPLICATION(b.application));
  });
}

Status run_on_main(const AppHandle& app, std::function<void(const AppHandle&)> task) {
  // On the main thread the task runs at once. Otherwise it is posted with a copy of the handle,
  // and ok is returned either way, before the task has run.
  if (on_main_thread()) {
    task(app);
    return ok();
  }
  post_to_main([app, task = std::move(task)] { task(app); });
  return ok();
}

Status on_menu_event(const AppHandle& app, MenuEventHandler handler) {
  // This takes the same mutex that dispatch_menu_event takes while it copies the list.
  std::lock_guard lock(app.core().handlers_mutex);
  app.core().menu_handlers.push_back(std::move(handler));
  return ok();
}

}  // namespace tavro::shell
