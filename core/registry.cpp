#include "core/registry.h"

namespace tavro {

const Portal& portal_for_key(std::string_view key) {
  if (key == "pay") return kPortals[2];
  if (key == "delivery") return kPortals[1];
  return kPortals[0];
}

std::string_view view_label_for_key(std::string_view key) { return portal_for_key(key).view_label; }

std::string home_url_for_key(std::string_view origin, std::string_view key) {
  std::string url(origin);
  url += portal_for_key(key).home_path;
  return url;
}

}  // namespace tavro
