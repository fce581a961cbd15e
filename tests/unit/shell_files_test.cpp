/*
 * Checks the UI files compiled into the binary against the source tree under TAVRO_UI_SOURCE_DIR.
 * serve_shell_file must return byte-identical files with the matching content type, and fall back
 * to index.html for names it lacks. The file also checks the icon data, the drag-region markers in
 * index.html, and the request helpers that serve_shell_file builds on: percent_decode_lossy,
 * shell_lookup_candidates and shell_content_type.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/shell_files.h"
#include "core/shell_request.h"

namespace tavro {
namespace {

std::string ui_file(const std::string& name) {
  // Binary mode keeps the bytes exactly as stored, so the comparison is not thrown off by newline
  // translation.
  std::ifstream in(std::string(TAVRO_UI_SOURCE_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  // The iterator pair reads the whole file. A missing file yields an empty string after the failed
  // check above.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShellFiles, ServesEachPathAsTheFileInTheTree) {
  struct Case {
    const char* request;
    const char* file;
    const char* type;
  };
  // Requests for a name may drop the leading slash, add a trailing slash, omit .html or
  // percent-encode letters. /app-icon.png is served from favicon.png.
  const Case cases[] = {
      {"", "index.html", "text/html"},
      {"/", "index.html", "text/html"},
      {"/index", "index.html", "text/html"},
      {"/index.html", "index.html", "text/html"},
      {"/index.html/", "index.html", "text/html"},
      {"/style.css", "style.css", "text/css"},
      {"/style.css/", "style.css", "text/css"},
      {"style.css", "style.css", "text/css"},
      {"/main.js", "main.js", "text/javascript"},
      {"/tavro-logo.svg", "tavro-logo.svg", "image/svg+xml"},
      {"/tavro-logo.png", "tavro-logo.png", "image/png"},
      {"/favicon.png", "favicon.png", "image/png"},
      {"/app-icon.png", "favicon.png", "image/png"},
      {"/%73tyle%2Ecss", "style.css", "text/css"},
      // Names that are not in the table get the shell page.
      {"/missing/path", "index.html", "text/html"},
      {"/tavro-logo", "index.html", "text/html"},
      {"/STYLE.CSS", "index.html", "text/html"},
      {"//style.css", "index.html", "text/html"},
      {"/style.css%", "index.html", "text/html"},
      {"/style%2", "index.html", "text/html"},
      {"/style.css%00", "index.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = serve_shell_file(c.request);
    ASSERT_TRUE(served) << '"' << c.request << '"';
    EXPECT_EQ(served->content_type, c.type) << '"' << c.request << '"';
    // Comparing with == in EXPECT_TRUE keeps gtest from printing whole binary files when the check
    // fails.
    EXPECT_TRUE(served->bytes == ui_file(c.file)) << '"' << c.request << "\" should serve " << c.file;
  }
}

TEST(ShellFiles, FaviconAndAppIconAreTheSameLargeImage) {
  const auto favicon = serve_shell_file("/favicon.png");
  const auto app_icon = serve_shell_file("/app-icon.png");
  ASSERT_TRUE(favicon && app_icon);
  EXPECT_TRUE(favicon->bytes == app_icon->bytes);
  // A size over 10,000 bytes and the PNG signature show that a real PNG image is served.
  EXPECT_GT(favicon->bytes.size(), 10'000u);
  EXPECT_EQ(favicon->bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(ShellFiles, IconsComeFromTheIconSet) {
  EXPECT_TRUE(application_icon_png() == ui_file("icons/128x128@2x.png"));

  const auto rgba = window_icon_rgba();
  // Four bytes per pixel, so 4096 bytes hold 1024 RGBA pixels.
  ASSERT_EQ(rgba.size(), 4096u);
  // The artwork is on a transparent ground: corners clear, the mark opaque somewhere.
  EXPECT_EQ(rgba[3], 0);
  EXPECT_EQ(rgba[4095], 0);
  bool opaque = false;
  // Starting at 3 and stepping by 4 visits the alpha byte of every pixel.
  for (std::size_t i = 3; i < rgba.size(); i += 4) opaque = opaque || rgba[i] == 255;
  EXPECT_TRUE(opaque);
}

TEST(ShellPage, MarksOnlyItsFourDragRegionsInBareForm) {
  const std::string page = ui_file("index.html");
  int count = 0;
  for (auto at = page.find("data-drag-region"); at != std::string::npos; at = page.find("data-drag-region", at + 1)) {
    ++count;
    // "data-drag-region" is 16 characters long, so at + 16 is the character right after the
    // attribute name. An '=' there would mean the attribute was given a value.
    EXPECT_NE(page[at + 16], '=') << "drag region with a value at offset " << at;
  }
  // Every occurrence is counted, including any outside tags, and there must be exactly four.
  EXPECT_EQ(count, 4);
}

TEST(ShellRequest, PercentDecodingReplacesWhatIsNotUtf8) {
  // The UTF-8 encoding of U+FFFD, the replacement character.
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string in;
    std::string want;
  };
  // Decoding happens once, so %2541 becomes %41. A stray % becomes one replacement and the text
  // after it is kept. A truncated but otherwise valid prefix such as %E2%82 gives one replacement.
  // Overlong forms, surrogates and values above U+10FFFF give one replacement per byte.
  const Case cases[] = {
      {"a%20b", "a b"},
      {"%e2%82%AC", "\xE2\x82\xAC"},
      {"\xC3\xBC", "\xC3\xBC"},
      {"%2541", "%41"},
      {"%zz", r + "zz"},
      {"%4", r + "4"},
      {"%", r},
      {"%%41", r + "A"},
      {"%FF", r},
      {"\xFF/x", r + "/x"},
      {"%C3", r},
      {"%C3%28", r + "("},
      {"%E2%82", r},
      {"%E2%82%", r + r},
      {"%E2%82A", r + "A"},
      {"%C0%AF", r + r},
      {"%ED%A0%80", r + r + r},
      {"%F4%90%80%80", r + r + r + r},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%F0%9F%98", r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode_lossy(c.in), c.want) << '"' << c.in << '"';
  }
}

TEST(ShellRequest, LooksUpNameVariantsThenTheShellPage) {
  using Candidates = std::array<std::string, 4>;
  // Candidates come from the decoded path with any trailing slash dropped: the path itself, then
  // with .html added, then with /index.html added, then /index.html last. The root path starts
  // with /index.html.
  EXPECT_EQ(shell_lookup_candidates("/"),
            (Candidates{"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}));
  EXPECT_EQ(shell_lookup_candidates("/docs/"),
            (Candidates{"/docs", "/docs.html", "/docs/index.html", "/index.html"}));
  // %2F is decoded after the trailing slash is trimmed, so the decoded slash stays at the end.
  EXPECT_EQ(shell_lookup_candidates("/a%2F"), (Candidates{"/a/", "/a/.html", "/a//index.html", "/index.html"}));
}

TEST(ShellRequest, ContentTypeFollowsTheExtension) {
  // Only an extension at the very end of the path counts, so /a.png/b and /html fall back to
  // application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/a.html", "text/html"},      {"/a.css", "text/css"},           {"/a.js", "text/javascript"},
      {"/a.svg", "image/svg+xml"},   {"/a.png", "image/png"},          {"/a.txt", "application/octet-stream"},
      {"/a.png/b", "application/octet-stream"}, {"/html", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(shell_content_type(path), type) << path;
}

}  // namespace
}  // namespace tavro
