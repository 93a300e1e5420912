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

// URLs go to the desktop's default program for their scheme. Programs with a
// command line are the Windows installer's case; updates here swap the
// program file instead.
std::optional<std::string> DesktopShell::open(const std::string& target, const std::string& parameters) {
  if (!parameters.empty()) return "starting a program with parameters is not supported on this platform";
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &error)) return take_message(error);
  return std::nullopt;
}

}  // namespace dv::platform::linux_gtk
