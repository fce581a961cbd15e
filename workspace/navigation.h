// The navigation hook of every portal view.
#pragma once
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace tavro {

// Answers true to let the view load the URL. Reroutes between portals, sends
// foreign pages to the browser and carries out action URLs before answering.
bool handle_portal_navigation(const shell::AppHandle& app, std::string_view view_label, const std::string& url);

}  // namespace tavro
