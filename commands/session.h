// Carrying log-in, log-out and store switching to all three portal pages.
#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/shell.h"

namespace tavro {

// Offers the log-in to every portal page; the user value is passed on as
// compact JSON, null included.
void broadcast_ecosystem_auth(const shell::AppHandle& app, std::string_view token, const nlohmann::json& user,
                              std::string_view csrf);
void broadcast_ecosystem_logout(const shell::AppHandle& app);
// Brings Store Admin forward, then signs every portal page out and sends it
// to the log-in page.
void logout_or_switch_store(const shell::AppHandle& app);
// Brings Store Admin forward and opens its product editor for the URL.
void open_admin_product_edit(const shell::AppHandle& app, std::string_view target_url);

}  // namespace tavro
