/*
 * Returns the text unchanged or with its markup characters escaped, copying GLib's allocated
 * result into a string before freeing it.
 */
#include "platform/linux/notification_body.hpp"

#include <glib.h>

namespace dv::platform::linux_gtk {

std::string notification_body(const std::string& text, bool service_reads_markup) {
  if (!service_reads_markup) return text;
  gchar* escaped = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string body(escaped);
  g_free(escaped);
  return body;
}

}  // namespace dv::platform::linux_gtk
