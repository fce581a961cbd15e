// How a request path of the local content origin maps onto the shell files.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tavro {

// Decodes %XX escapes. A "%" without two hex digits after it, and every byte
// sequence that is not valid UTF-8, becomes U+FFFD, so the result is always UTF-8.
std::string percent_decode_lossy(std::string_view text);

// The table paths to try for a request path, in order: the name itself, with
// ".html", with "/index.html", and finally "/index.html".
std::array<std::string, 4> shell_lookup_candidates(std::string_view request_path);

// Content type by the extension of a table path; unknown kinds are opaque bytes.
std::string_view shell_content_type(std::string_view path);

}  // namespace tavro
