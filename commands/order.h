// Order capture: the clipboard text for the sniffer, and handing an order to
// the Delivery Hub page.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace tavro {

// Delivers the clipboard text, whole and unchanged, on the main thread; the
// empty text when there is none or it is not valid UTF-8.
void read_clipboard(const shell::AppHandle& app, std::function<void(std::string)> done);
// Brings the Delivery Hub forward and posts the text, as given, to its page.
void insert_order(const shell::AppHandle& app, std::string_view text);

}  // namespace tavro
