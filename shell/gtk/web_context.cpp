// The one web context of the application: persistent website data under the
// XDG directories, the web-process sandbox, the local content scheme that
// serves the compiled-in shell files, and downloads.
#include <gio/gio.h>

#include <filesystem>
#include <string>

#include "shell/gtk/backend.h"

namespace tavro::shell::gtk {
namespace {

// Joins the base directory and the application id, so a base of "/home/u/.local/share" and an id
// of "shop" give "/home/u/.local/share/shop".
std::string user_dir(const char* base, const std::string& id) { return (std::filesystem::path(base) / id).string(); }

// Answers a request of the local scheme from the application's asset callback, looked up by the
// request's path; data is the Backend registered below. It answers not found when the application
// core is gone, when no asset callback is set, or when the callback returns nothing for the path.
void serve_local_file(WebKitURISchemeRequest* request, gpointer data) {
  auto* backend = static_cast<detail::Backend*>(data);
  auto core = backend->core.lock();
  std::optional<ShellAsset> asset;
  if (core && core->context.assets) asset = core->context.assets(webkit_uri_scheme_request_get_path(request));
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The bytes move into a heap string so GBytes can point at them without a copy; the free
  // function deletes that string once the last reference to the bytes is dropped, which can be
  // after this handler returns.
  auto* owned = new std::string(std::move(asset->bytes));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  // The memory stream takes its own reference to the bytes, so the length is read first and our
  // reference is then dropped.
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_content_type(response.get(), asset->content_type.c_str());
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// "name.ext", then "name (1).ext", "name (2).ext"...: never an existing file.
std::string unused_download_path(const std::string& suggested) {
  // When the desktop has no download directory configured, this falls back to a Downloads folder
  // in the home directory.
  const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::filesystem::path dir = special != nullptr ? special : std::filesystem::path(g_get_home_dir()) / "Downloads";
  std::error_code ignored;
  // Errors are ignored here; the candidate path is built from dir either way.
  std::filesystem::create_directories(dir, ignored);
  // filename() strips any directory part of the suggested name, so "../x/report.pdf" becomes
  // "report.pdf".
  std::filesystem::path name = std::filesystem::path(suggested).filename();
  if (name.empty() || name == "." || name == "..") name = "download";
  // The stem and extension split at the last dot: "report.tar.gz" gives "report.tar" and ".gz", so
  // its first alternative is "report.tar (1).gz".
  const auto stem = name.stem().string();
  const auto ext = name.extension().string();
  auto candidate = dir / name;
  // A dangling link counts as taken too: the name is not free to write.
  for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored)); ++n) {
    // With "report.pdf" and "report (1).pdf" both present, n=1 is taken and n=2 yields "report
    // (2).pdf"; symlink_status does not follow links, which is why a dangling one still counts.
    candidate = dir / (stem + " (" + std::to_string(n) + ")" + ext);
  }
  return candidate.string();
}

// Returning TRUE stops other handlers from choosing the destination. With overwriting turned off,
// the download does not replace a file that appears at the chosen path after the check.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto path = unused_download_path(suggested != nullptr ? suggested : "");
  std::unique_ptr<gchar, GFreeDeleter> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  webkit_download_set_allow_overwrite(download, FALSE);
  if (uri) webkit_download_set_destination(download, uri.get());
  return TRUE;
}

// Each download gets its own connection with no user data; the connection ends with the download
// object.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

// The website data manager must exist first, because the context is created with it. The settings
// made here are shared by every child view.
void setup_web_context(const AppHandle& app) {
  auto& b = backend(app);
  const auto& id = app.core().context.application_id;
  const auto data_dir = user_dir(g_get_user_data_dir(), id);
  const auto cache_dir = user_dir(g_get_user_cache_dir(), id);
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(), "base-cache-directory",
                   cache_dir.c_str(), nullptr)));
  // Without this, cookies live in memory only and every restart logs merchants out.
  const auto cookies = (std::filesystem::path(data_dir) / "cookies.sqlite").string();
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

  b.web_context = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
  WebKitWebContext* context = b.web_context.get();
  // Must be set before any web process starts, so it comes right after the context is created.
  webkit_web_context_set_sandbox_enabled(context, TRUE);

  // Composited rendering draws nothing without a GPU and costs memory with
  // one; the portal pages are documents, not games.
  b.settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  webkit_settings_set_hardware_acceleration_policy(b.settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // The Backend address is passed with no destroy notify, so the Backend must outlive the context.
  // Registering the scheme as secure gives its pages a secure context, and enabling CORS lets them
  // make cross-origin requests.
  webkit_web_context_register_uri_scheme(context, std::string(kLocalScheme).c_str(), serve_local_file, &b, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kLocalScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kLocalScheme).c_str());

  // Every download started from any view of this context passes through on_download_started.
  b.signals.connect(context, "download-started", G_CALLBACK(on_download_started));
}

}  // namespace tavro::shell::gtk
