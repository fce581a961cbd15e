/*
 * Builds the shell context the program runs with: compiled-in identity and version, one main
 * window, an access callback and an asset callback. The access policy is made first, from the
 * sibling origin and the local origin, and a failure throws before any field is filled. The policy
 * is then moved into the access closure, so the context owns it for as long as that callback
 * lives.
 */
#include "app/context.h"

#include <stdexcept>

#include "app/shell_files.h"
#include "core/access_policy.h"
#include "tavro/settings.h"

namespace tavro {

shell::Context build_context() {
  auto policy = make_access_policy(settings::sibling_origin, shell::kLocalOrigin);
  if (!policy) throw std::runtime_error("the sibling origin is not an absolute URL");

  shell::Context context;
  context.application_id = std::string(settings::identifier);
  context.application_name = std::string(settings::product_name);
  context.version = std::string(settings::version);
  context.windows.push_back(shell::WindowConfig{
      .label = "main", .title = std::string(kWindowTitle), .width = 1440, .height = 900, .min_width = 900, .min_height = 600});
  context.access = [policy = std::move(*policy)](const shell::CallContext& call) {
    return access_allowed(policy, {call.command, call.page_url, call.webview_label, call.window_label});
  };
  context.assets = [](std::string_view path) -> std::optional<shell::ShellAsset> {
    // A file the server does not answer becomes an empty optional; otherwise its bytes and content
    // type are moved over unchanged.
    auto file = serve_shell_file(path);
    if (!file) return std::nullopt;
    return shell::ShellAsset{std::move(file->bytes), std::move(file->content_type)};
  };
  const auto icon = window_icon_rgba();
  context.window_icon_rgba.assign(icon.begin(), icon.end());
  context.application_icon_png = std::string(application_icon_png());
  return context;
}

}  // namespace tavro
