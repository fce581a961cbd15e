// The workspace: three portal views over the shell view, kept laid out.
#pragma once
#include "shell/shell.h"

namespace tavro {

// Creates admin_view, delivery_view and pay_view on their home pages, each
// with the integration script and its navigation hook, and leaves Store
// Admin visible. Fails with "window not found" when there is no window main.
shell::Status create_workspace(const shell::AppHandle& app);

// Window events: a resize or a change of scale lays the views out again.
void handle_window_event(const shell::AppHandle& app, shell::WindowEvent event);

}  // namespace tavro
