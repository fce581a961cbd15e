// A recording application shaped like the workspace: ActivePortal managed
// with "admin" and, unless asked otherwise, the three portal views present.
#pragma once
#include <string>
#include <vector>

#include "core/active_portal.h"
#include "core/registry.h"
#include "shell/recording/recording.h"

namespace tavro::testing {

namespace recording = shell::recording;

inline shell::AppHandle make_workspace(recording::Setup setup = {}, bool with_views = true, bool with_state = true) {
  shell::Builder builder;
  if (with_state) shell::manage<ActivePortal>(builder, "admin");
  auto app = recording::make_app(setup, std::move(builder));
  if (with_views) {
    for (const Portal& portal : kPortals) recording::add_webview(app, std::string(portal.view_label));
  }
  return app;
}

inline std::string active_portal(const shell::AppHandle& app) { return app.state<ActivePortal>()->get(); }

// The scripts evaluated in one view, in order.
inline std::vector<std::string> evals_in(const shell::AppHandle& app, const std::string& label) {
  const std::string prefix = "eval " + label + " ";
  std::vector<std::string> scripts;
  for (const auto& op : recording::ops(app)) {
    if (op.rfind(prefix, 0) == 0) scripts.push_back(op.substr(prefix.size()));
  }
  return scripts;
}

}  // namespace tavro::testing
