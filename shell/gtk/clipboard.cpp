// The desktop clipboard, read natively and answered when the text arrives.
#include "shell/gtk/backend.h"
#include "shell/gtk/main_thread.h"

namespace tavro::shell {
using namespace gtk;

void read_clipboard_text(const AppHandle&, std::function<void(std::string)> done) {
  // The request is made on the main thread, and GTK calls the callback there as well.
  post_to_main([done = std::move(done)]() mutable {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_request_text(
        clipboard,
        [](GtkClipboard*, const gchar* text, gpointer data) {
          // The heap-allocated callback is taken back here, so it is freed after its single call.
          std::unique_ptr<std::function<void(std::string)>> callback(static_cast<std::function<void(std::string)>*>(data));
          // Missing text and invalid UTF-8 both arrive as an empty string, indistinguishable from
          // an empty clipboard.
          const bool valid = text != nullptr && g_utf8_validate(text, -1, nullptr);
          (*callback)(valid ? std::string(text) : std::string());
        },
        new std::function<void(std::string)>(std::move(done)));
  });
}

}  // namespace tavro::shell
