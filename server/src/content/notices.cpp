#include "content/notices.hpp"

#include "notifications/notices.hpp"

namespace dv::content {
namespace {

// Text between first-strong isolate and pop directional isolate marks.
std::string isolated(const std::string& text) { return "\u2068" + text + "\u2069"; }

}  // namespace

void tell_staff_of_message(db::Connection& db, const std::string& name, const std::string& phone) {
  // The visitor's name and phone keep their own direction inside either
  // language's sentence: an Arabic name in English text would otherwise carry
  // the phone and brackets off to the wrong side.
  const std::string who = isolated(name) + " (" + isolated(phone) + ")";
  notifications::tell_staff(db, "content.message_received", {notifications::Kind::messages, ""}, {{"name", who}});
}

}  // namespace dv::content
