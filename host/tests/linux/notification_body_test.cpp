// Notification texts come from what people typed (a contact form's name,
// an order's notes); a service that reads markup must show them as typed.
#include "platform/linux/notification_body.hpp"

#include <gtest/gtest.h>

namespace dv::platform::linux_gtk {
namespace {

TEST(NotificationBody, IsEscapedOnlyForAServiceThatReadsMarkup) {
  struct Case {
    const char* why;
    std::string text;
    bool reads_markup;
    std::string body;
  };
  const Case cases[] = {
      {"tags and ampersand", "<b>Ali & Sons</b>", true, "&lt;b&gt;Ali &amp; Sons&lt;/b&gt;"},
      {"quotes", R"(<a href="x">'hi'</a>)", true, "&lt;a href=&quot;x&quot;&gt;&apos;hi&apos;&lt;/a&gt;"},
      {"an entity stays literal", "&lt;", true, "&amp;lt;"},
      {"Arabic text is left alone", "رسالة من شركة النيل", true, "رسالة من شركة النيل"},
      {"plain-text service", "<b>Ali & Sons</b>", false, "<b>Ali & Sons</b>"},
  };
  for (const auto& c : cases) EXPECT_EQ(notification_body(c.text, c.reads_markup), c.body) << c.why;
}

}  // namespace
}  // namespace dv::platform::linux_gtk
