// Acting on a portal as a whole: bringing it forward, reloading it, opening
// it or another URL outside the workstation. An empty portal key stands for
// the active portal.
#pragma once
#include <string_view>

#include "shell/shell.h"

namespace tavro {

// Records the key as the active portal, shows, focuses and activates its view,
// hides the others and marks its tab in the shell page.
void switch_portal(const shell::AppHandle& app, std::string_view portal);
void reload_portal(const shell::AppHandle& app, std::string_view portal);
// Opens the portal's home URL with the desktop's opener.
void open_external(const shell::AppHandle& app, std::string_view portal);
// Opens an absolute, non-file URL with the desktop's opener; other texts are dropped.
void open_url(std::string_view url);

// The portal an argument names: the argument itself, or the active portal
// when it is empty, or Store Admin when the active portal cannot be read.
std::string resolved_portal_key(const shell::AppHandle& app, std::string_view portal);
// Evaluates the script in admin_view, delivery_view and pay_view, in that
// order, skipping missing views and ignoring failures.
void eval_in_portal_views(const shell::AppHandle& app, std::string_view script);

}  // namespace tavro
