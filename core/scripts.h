// Every script text the native side evaluates in the shell view or a portal
// view. Values are written as JSON string literals (core/json_text.h), so a
// value can never end its string or the statement around it.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tavro {

// Tells the page of the portal brought forward that it is visible now.
std::string_view portal_activation_script();
// Marks the portal's tab in the shell page's header bar.
std::string tab_sync_script(std::string_view portal_key);
std::string_view reload_script();
// Posts the order text to the Delivery Hub page under both message types.
std::string paste_order_script(std::string_view order_text);
// Offers a log-in to the page; the user value is written as compact JSON.
std::string auth_broadcast_script(std::string_view token, const nlohmann::json& user, std::string_view csrf);
std::string_view logout_broadcast_script();
// Removes the page's session entries and replaces its location with the
// log-in page of the origin (a compiled-in, validated setting).
std::string sign_out_script(std::string_view portal_origin);
// Opens the Store Admin product editor for the target URL.
std::string product_edit_script(std::string_view target_url);

}  // namespace tavro
