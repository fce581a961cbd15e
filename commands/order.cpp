#include "commands/order.h"

#include "commands/portal.h"
#include "core/json_text.h"
#include "core/scripts.h"

namespace tavro {

void read_clipboard(const shell::AppHandle& app, std::function<void(std::string)> done) {
  shell::read_clipboard_text(app, [done = std::move(done)](std::string text) {
    // The answer goes back to the page as a JSON string, which must be UTF-8.
    done(is_valid_utf8(text) ? std::move(text) : std::string());
  });
}

void insert_order(const shell::AppHandle& app, std::string_view text) {
  switch_portal(app, "delivery");
  if (!shell::webview_exists(app, "delivery_view")) return;
  (void)shell::eval(app, "delivery_view", paste_order_script(text));
}

}  // namespace tavro
