#include <libnotify/notify.h>

#include <cstring>

#include "platform/linux/notification_body.hpp"
#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {
namespace {

// Asked at each notification: the service may be replaced while the host runs.
bool service_reads_body_markup() {
  GList* caps = notify_get_server_caps();
  bool reads = false;
  for (GList* cap = caps; cap; cap = cap->next)
    reads = reads || std::strcmp(static_cast<const char*>(cap->data), "body-markup") == 0;
  g_list_free_full(caps, g_free);
  return reads;
}

}  // namespace

void DesktopNotifier::show(const std::string& title, const std::string& body) {
  if (!notify_is_initted()) notify_init(app_name_.c_str());
  const auto shown_body = notification_body(body, service_reads_body_markup());
  NotifyNotification* notification = notify_notification_new(title.c_str(), shown_body.c_str(), nullptr);
  notify_notification_show(notification, nullptr);  // no notification service: nothing to show
  g_object_unref(notification);
}

}  // namespace dv::platform::linux_gtk
