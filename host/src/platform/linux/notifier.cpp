/*
 * Shows a desktop notification, initialising libnotify with the app name on first use.
 */
#include <libnotify/notify.h>

#include "platform/linux/services.hpp"

namespace dv::platform::linux_gtk {

void DesktopNotifier::show(const std::string& title, const std::string& body) {
  if (!notify_is_initted()) notify_init(app_name_.c_str());
  NotifyNotification* notification = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  notify_notification_show(notification, nullptr);  // no notification service: nothing to show
  // Releases the reference from notify_notification_new, which would otherwise leak on each call.
  g_object_unref(notification);
}

}  // namespace dv::platform::linux_gtk
