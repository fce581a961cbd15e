// The shell page's files, compiled into the program and served to the shell
// view under the local content origin.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavro {

struct ServedFile {
  std::string bytes;
  std::string content_type;
};

// Answers a request path of the local content origin. Unknown names fall back
// to the shell page, so only a damaged table answers nothing.
std::optional<ServedFile> serve_shell_file(std::string_view request_path);

// The 32x32 window icon as 4096 bytes of 8-bit RGBA, decoded at build time.
std::span<const std::uint8_t> window_icon_rgba();

// Bytes of icons/128x128@2x.png, used as the application icon.
std::string_view application_icon_png();

}  // namespace tavro
