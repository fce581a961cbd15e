// Helpers for tests that drive real WebKitGTK views: one window with one web view,
// small loopback page servers, and waits that iterate the GLib main loop until a
// signal or a page condition arrives, bounded by a timeout.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace tavro::engine {

// Generous, because a web process may start slowly on a loaded machine.
inline constexpr std::chrono::milliseconds kTimeout{30000};

// Initializes GTK once per process; false (with a test failure) when there is no display.
bool ensure_gtk();

// Iterates the default main context until done() holds or the timeout passes.
bool iterate_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);

struct Page {
  std::string body;
  std::string content_type = "text/html; charset=utf-8";
};

// An HTTP server on 127.0.0.1 with a port of its own, so each server is an origin of its own.
struct PageServer {
  PageServer() = default;
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  ~PageServer();

  SoupServer* server = nullptr;
  std::string origin;                   // "http://127.0.0.1:<port>"
  std::map<std::string, Page> pages;    // by request path; may be changed while serving
  std::vector<std::string> requests;    // request paths in the order they arrived
};

std::unique_ptr<PageServer> start_page_server(std::map<std::string, Page> pages = {});
std::string url_of(const PageServer& server, std::string_view path);

struct Navigation {
  std::string uri;
  bool new_window = false;  // a request for a new window rather than a navigation in place
  bool ignored = false;     // action URLs are recorded and stopped
};

struct ViewOptions {
  // Added as document-start scripts of the top frame only.
  std::vector<std::string> user_scripts;
};

struct TestView {
  TestView() = default;
  TestView(const TestView&) = delete;
  TestView& operator=(const TestView&) = delete;
  ~TestView();

  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;  // owned: the view's floating reference is sunk
  std::vector<gulong> handlers;

  std::vector<Navigation> navigations;  // every navigation decision, in order
  int loads_finished = 0;
  int loads_failed = 0;
  std::string last_load_error;
  bool web_process_gone = false;
};

// A shown window holding a fresh web view with ephemeral website data.
std::unique_ptr<TestView> open_view(const ViewOptions& options = {});

// Start a load and wait for it to finish; false when it failed or timed out.
bool load_html(TestView& view, std::string_view html, std::string_view base_uri = "about:blank");
bool load_uri(TestView& view, std::string_view uri);

// Waits until `count` loads in all have finished.
bool wait_for_loads(TestView& view, int count, std::chrono::milliseconds timeout = kTimeout);

// Waits until at least `count` navigation decisions have been recorded.
bool wait_for_navigations(TestView& view, std::size_t count, std::chrono::milliseconds timeout = kTimeout);

struct JsResult {
  bool ok = false;
  std::string json;   // the value as JSON, or "undefined"
  std::string error;  // the exception or engine error when !ok
};

// Evaluates a script in the main frame's page world.
JsResult evaluate(TestView& view, std::string_view script, std::chrono::milliseconds timeout = kTimeout);

// Runs `body` as an async function body and awaits the promise it returns.
// `arguments` is an a{sv} GVariant (floating is fine) or nullptr.
JsResult call_async(TestView& view, std::string_view body, GVariant* arguments = nullptr,
                    std::chrono::milliseconds timeout = kTimeout);

// evaluate() or call_async() that records a test failure on error; returns the JSON.
std::string js(TestView& view, std::string_view script);
std::string js_async(TestView& view, std::string_view body);

// Polls a JavaScript condition until it is truthy.
bool wait_for_js(TestView& view, std::string_view condition, std::chrono::milliseconds timeout = kTimeout);

}  // namespace tavro::engine
