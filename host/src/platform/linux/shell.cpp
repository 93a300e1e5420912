#include <gio/gio.h>

#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {
namespace {

std::string take_message(GError* error) {
  std::string message = error->message;
  g_error_free(error);
  return message;
}

}  // namespace

// URLs and files go to the desktop's default handler for their scheme or type;
// a program with parameters is started directly.
std::optional<std::string> DesktopShell::open(const std::string& target, const std::string& parameters) {
  GError* error = nullptr;
  if (!parameters.empty()) {
    gchar** argv = nullptr;
    std::string command_line = g_shell_quote(target.c_str()) + std::string(" ") + parameters;
    if (!g_shell_parse_argv(command_line.c_str(), nullptr, &argv, &error)) return take_message(error);
    gboolean started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error);
    g_strfreev(argv);
    if (!started) return take_message(error);
    return std::nullopt;
  }
  std::string uri = target;
  if (gchar* scheme = g_uri_parse_scheme(target.c_str()); scheme != nullptr) {
    g_free(scheme);
  } else {
    GFile* file = g_file_new_for_path(target.c_str());
    gchar* file_uri = g_file_get_uri(file);
    uri = file_uri;
    g_free(file_uri);
    g_object_unref(file);
  }
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return take_message(error);
  return std::nullopt;
}

}  // namespace dv::platform::linux_gtk
