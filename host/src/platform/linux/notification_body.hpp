#pragma once
// A notification's body as the desktop's notification service takes it. A
// service with the "body-markup" capability reads markup there, so the text
// is escaped: a contact-form name like "<b>Ali & Sons</b>" shows as typed.
// The title is plain text to every service and goes as it is.
#include <string>

namespace dv::platform::linux_gtk {

std::string notification_body(const std::string& text, bool service_reads_markup);

}  // namespace dv::platform::linux_gtk
