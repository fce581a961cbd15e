/*
 * Prefers a non-empty argument, then the shared active key, then "admin".
 */
#include "core/active_portal.h"

namespace tavro {

std::string resolve_portal_key(std::string_view argument, const ActivePortal* active) {
  if (!argument.empty()) return std::string(argument);
  if (active == nullptr) return "admin";
  return active->get();
}

}  // namespace tavro
