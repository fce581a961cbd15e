// A stand-in for the portal web application, on the loopback interface only.
// Serves the pages under site/, signs users in with a session cookie, and
// appends every request and every report a page sends to a log, one JSON
// object a line, so tests can see what the workstation did.
// With --heavy, pages that have a variant under site/bench/ are served as that
// variant, pages as heavy as the real portal's, for benchmarks.
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

// One instance lives in main for the server's whole life and is passed to every request as handler
// data. log_mutex orders appends to log_path, and bundle is filled only when heavy is set.
struct Portal {
  std::filesystem::path root;
  std::string log_path;
  std::mutex log_mutex;
  bool heavy = false;
  std::string bundle;  // the heavy pages' generated script
};

// A few hundred kilobytes of distinct functions, so the engine parses and
// compiles as much script as a real portal's bundle.
std::string generate_bundle(int modules) {
  // The script starts with a strict-mode line and the array that each module is pushed into.
  std::string out = "'use strict';\nwindow.benchModules = [];\n";
  for (int i = 0; i < modules; ++i) {
    const auto n = std::to_string(i);
    // The index n goes into the function's name, its multiplier and its key suffix, so no two
    // module texts are the same.
    out += "window.benchModules.push(function module" + n + "(rows, key) {\n"
           "  var total = 0, seen = {};\n"
           "  for (var i = 0; i < rows.length; i++) {\n"
           "    var value = (rows[i].amount * " + n + " + i) % 9973;\n"
           "    if (!seen[rows[i].status]) seen[rows[i].status] = 0;\n"
           "    seen[rows[i].status] += value;\n"
           "    total += value;\n"
           "  }\n"
           "  return { id: " + n + ", key: key + '-" + n + "', total: total, groups: Object.keys(seen).length };\n"
           "});\n";
  }
  return out;
}

// The body of the sales report that pages offer as a download.
constexpr std::string_view kSalesReport = "date,orders,total\n2024-05-01,12,15400\n2024-05-02,9,11250\n";

// Every line carries the server's wall-clock time of arrival, in seconds.
void log_line(Portal& portal, nlohmann::json entry) {
  // Without --log nothing is written.
  if (portal.log_path.empty()) return;
  // g_get_real_time gives microseconds since the epoch, and dividing by 1e6 gives seconds with a
  // fraction.
  entry["ts"] = static_cast<double>(g_get_real_time()) / 1e6;
  std::lock_guard lock(portal.log_mutex);
  // The file is opened in append mode for each line and closed on return, so each line is written
  // out by the time log_line ends.
  std::ofstream out(portal.log_path, std::ios::app);
  // With the replace handler, invalid UTF-8 in a path, cookie or report is written as U+FFFD
  // instead of making dump throw.
  out << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

std::string cookie_value(SoupServerMessage* msg, const char* name) {
  const char* header = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Cookie");
  if (header == nullptr) return {};
  const std::string cookies = header;
  const std::string key = std::string(name) + "=";
  // Walks the "name=value" pairs split at ';', skipping the blanks and semicolons before each one.
  // The '=' in the key keeps "tavro_session" from matching "tavro_session_old". The value is
  // returned raw, still escaped, and a missing header or cookie gives an empty text.
  for (size_t pos = 0; pos < cookies.size();) {
    while (pos < cookies.size() && (cookies[pos] == ' ' || cookies[pos] == ';')) ++pos;
    size_t end = cookies.find(';', pos);
    if (end == std::string::npos) end = cookies.size();
    if (cookies.compare(pos, key.size(), key) == 0) return cookies.substr(pos + key.size(), end - pos - key.size());
    pos = end;
  }
  return {};
}

// Replaces <, > and & and the double quote with their entities; every other byte passes through.
std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

const char* content_type(const std::filesystem::path& file) {
  const auto ext = file.extension().string();
  // Only HTML is labelled with a charset.
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js") return "text/javascript";
  if (ext == ".css") return "text/css";
  if (ext == ".json") return "application/json";
  if (ext == ".png") return "image/png";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

void respond(SoupServerMessage* msg, guint status, const char* type, const std::string& body) {
  soup_server_message_set_status(msg, status, nullptr);
  // SOUP_MEMORY_COPY makes libsoup copy the body, so the caller's string may go out of scope after
  // this returns.
  soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, body.data(), body.size());
}

// Routes in this order: report POST, then session login and logout, the CSV download, the heavy
// bundle, and finally static files under root.
void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer data) {
  auto& portal = *static_cast<Portal*>(data);
  const std::string method = soup_server_message_get_method(msg);
  const std::string session = cookie_value(msg, "tavro_session");
  const std::string target = path;

  // Reports are logged only as report entries, never as requests, and are answered with 204
  // whether or not they parse.
  if (target == "/report" && method == "POST") {
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Parsing without exceptions yields a discarded value for malformed JSON. An empty body may
    // give a null data pointer, which is read here as an empty text.
    auto report = nlohmann::json::parse(std::string(raw != nullptr ? raw : "", size), nullptr, false);
    g_bytes_unref(bytes);
    if (!report.is_discarded()) log_line(portal, {{"report", report}});
    respond(msg, 204, "text/plain", "");
    return;
  }
  // Every other request is logged with the raw session cookie, which is empty when the browser
  // sent none.
  log_line(portal, {{"request", target}, {"method", method}, {"session", session}});

  if (target == "/session/login") {
    const char* user = query != nullptr ? static_cast<const char*>(g_hash_table_lookup(query, "user")) : nullptr;
    // A missing or empty user parameter signs in as "merchant".
    const std::string name = user != nullptr && *user != '\0' ? user : "merchant";
    // With no reserved characters allowed, every byte outside the unreserved set is escaped, so
    // the name cannot end the cookie value with ';' or a blank.
    char* escaped = g_uri_escape_string(name.c_str(), nullptr, FALSE);
    // Max-Age 2592000 is 30 * 86400 seconds, which is 30 days.
    const std::string cookie = "tavro_session=" + std::string(escaped) + "; Path=/; Max-Age=2592000; SameSite=Lax";
    g_free(escaped);
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie", cookie.c_str());
    // 303 makes the browser fetch the admin page with GET.
    soup_server_message_set_redirect(msg, 303, "/shop-admin.html");
    return;
  }
  if (target == "/session/logout") {
    // An empty value with Max-Age=0 makes the browser delete the cookie.
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Set-Cookie",
                                "tavro_session=; Path=/; Max-Age=0");
    soup_server_message_set_redirect(msg, 303, "/login.html");
    return;
  }

  if (target == "/download/report.csv") {
    // The attachment disposition makes a browser save the CSV as report.csv instead of showing it.
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Content-Disposition",
                                "attachment; filename=\"report.csv\"");
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
    respond(msg, 200, "text/csv; charset=utf-8", std::string(kSalesReport));
    return;
  }

  // Outside heavy mode this path falls through to the file lookup.
  if (portal.heavy && target == "/bench/bundle.js") {
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
    respond(msg, 200, "text/javascript", portal.bundle);
    return;
  }
  // relative_path drops the leading "/", so the file is looked up under root, and a path ending in
  // "/" gets index.html: "/pay/" reads pay/index.html.
  std::filesystem::path relative = std::filesystem::path(target).relative_path();
  if (target.empty() || target.back() == '/') relative /= "index.html";
  // In heavy mode, a file under bench/ with the same relative path replaces the normal one.
  if (portal.heavy && std::filesystem::is_regular_file(portal.root / "bench" / relative)) {
    relative = std::filesystem::path("bench") / relative;
  }
  // ".." segments are resolved lexically first, so "/../x" becomes a path beside root and fails
  // the prefix test with 404. A path that names no regular file gets 404 as well.
  const auto file = (portal.root / relative).lexically_normal();
  const auto root = portal.root.lexically_normal().string();
  if (file.string().rfind(root, 0) != 0 || !std::filesystem::is_regular_file(file)) {
    respond(msg, 404, "text/html; charset=utf-8", "<!doctype html><title>Not found</title><h1>Not found</h1>");
    return;
  }
  std::ifstream in(file, std::ios::binary);
  std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only HTML files get the session user. The cookie value is unescaped and HTML-escaped, or
  // "nobody" is shown when it is empty or g_uri_unescape_string returns NULL.
  if (file.extension() == ".html") {
    const std::string marker = "{{SESSION_USER}}";
    char* user = g_uri_unescape_string(session.c_str(), nullptr);
    const std::string shown = user != nullptr && *user != '\0' ? html_escape(user) : "nobody";
    g_free(user);
    for (size_t pos; (pos = body.find(marker)) != std::string::npos;) body.replace(pos, marker.size(), shown);
  }
  // no-store keeps browsers from reusing an earlier response, so each load reaches the server and
  // is logged.
  soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
  respond(msg, 200, content_type(file), body);
}

}  // namespace

// The site root defaults to the TAVRO_DEMO_SITE build setting, and port 0 lets the system pick a
// free port.
int main(int argc, char** argv) {
  Portal portal;
  portal.root = TAVRO_DEMO_SITE;
  int port = 0;
  // --heavy stands alone, and the other flags take the next argument. A flag in last place ends
  // parsing, and an unknown flag is skipped, with its value then read as a flag.
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--heavy") portal.heavy = true;
    else if (i + 1 >= argc) break;
    else if (flag == "--port") port = std::stoi(argv[++i]);
    else if (flag == "--log") portal.log_path = argv[++i];
    else if (flag == "--root") portal.root = argv[++i];
  }
  // Eight hundred modules are generated once at start-up and served from memory for each bundle
  // request.
  if (portal.heavy) portal.bundle = generate_bundle(800);
  SoupServer* server = soup_server_new("server-header", "tavro-demo-portal", nullptr);
  // A null path registers the handler for every request path.
  soup_server_add_handler(server, nullptr, handle, &portal, nullptr);
  GError* error = nullptr;
  // The server listens on the IPv4 loopback address only.
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, static_cast<guint16>(port));
  if (!soup_server_listen(server, address, static_cast<SoupServerListenOptions>(0), &error)) {
    std::cerr << "demo portal: " << error->message << std::endl;
    return 1;
  }
  g_object_unref(address);
  g_object_unref(loopback);
  // The printed URI carries the port actually bound, which a caller needs when port 0 was given.
  // The list and its GUri items belong to the caller and are freed here.
  GSList* uris = soup_server_get_uris(server);
  char* uri = g_uri_to_string(static_cast<GUri*>(uris->data));
  std::cout << "demo portal listening on " << uri << std::endl;
  g_free(uri);
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // A lambda with no capture converts to the plain function pointer GLib expects, and
  // G_SOURCE_REMOVE drops the signal source after its first signal.
  auto quit = [](gpointer l) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return G_SOURCE_REMOVE;
  };
  // SIGTERM and SIGINT stop the loop, so the server is released and the process exits with 0.
  g_unix_signal_add(SIGTERM, quit, loop);
  g_unix_signal_add(SIGINT, quit, loop);
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  g_object_unref(server);
  return 0;
}
