/*
 * Turns a notice key and the record it concerns into a finished notification in Arabic and
 * English. The role read from the database picks the link, the text table supplies four templates,
 * and the values in About and Params fill them before notify() takes the message. It all runs on
 * the caller's connection, with no transaction opened here. Telling the staff is the single-user
 * path repeated for each id.
 */
#include "notifications/notices.hpp"

#include <algorithm>
#include <stdexcept>

#include "notifications/notify.hpp"

namespace dv::notifications {

// Receipts, account, messages and earnings give one fixed address whoever is told, and about.id is
// not read for them. For the other kinds the role decides: a rental "r1" gives /admin/rentals/r1
// to staff and /bookings/r1 to others.
std::string link_of(const About& about, bool staff) {
  switch (about.kind) {
    case Kind::delivery_order: return (staff ? "/admin/orders/" : "/orders/") + about.id;
    case Kind::rental: return (staff ? "/admin/rentals/" : "/bookings/") + about.id;
    case Kind::fleet_request: return (staff ? "/admin/fleet/" : "/fleet/") + about.id;
    case Kind::solution: return (staff ? "/admin/solutions/" : "/solutions/") + about.id;
    case Kind::quote_request: return (staff ? "/admin/quotes/" : "/quotes/") + about.id;
    // An owner's vehicle is on its own page; /vehicles/{id} is the public booking page.
    case Kind::vehicle: return (staff ? "/admin/vehicles/" : "/my-vehicles/") + about.id;
    case Kind::receipts: return "/admin/payments";
    case Kind::account: return "/account";
    case Kind::messages: return "/admin/content?tab=messages";
    case Kind::earnings: return "/earnings";
  }
  throw std::logic_error("unknown notice kind");
}

namespace {

// One pass over the text, so a value that holds "{...}" (a name, a reason)
// is never filled in itself.
std::string filled(std::string_view text, const About& about, const Params& params) {
  std::string out;
  while (!text.empty()) {
    const auto open = text.find('{');
    const auto close = open == std::string_view::npos ? open : text.find('}', open);
    // With no complete placeholder left, the remaining text is appended unchanged after the loop.
    // "#{number} ready" with number 12 builds "#", then "12", and " ready" comes from the return.
    if (close == std::string_view::npos) break;
    out += text.substr(0, open);
    const std::string_view key = text.substr(open + 1, close - open - 1);
    if (key == "number") {
      out += std::to_string(about.number);
    } else {
      const auto param = std::find_if(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
      if (param == params.end()) throw std::logic_error("notice placeholder {" + std::string(key) + "} not given");
      out += param->second;
    }
    text.remove_prefix(close + 1);
  }
  return out += text;
}

}  // namespace

void tell(db::Connection& db, const std::string& user_id, std::string_view key, const About& about,
          const Params& params, const std::optional<std::string>& reason) {
  bool staff = false;
  {
    auto role = db.query("SELECT role FROM users WHERE id = ? AND deleted_at IS NULL", user_id);
    if (!role.step()) return;  // an erased account is told nothing
    staff = role.text(0) == "admin" || role.text(0) == "employee";
  }
  // Looked up after the account check, so an unknown key throws only when there is an account to
  // tell.
  const NoticeText& text = notice_text(key);
  Message message{filled(text.title_ar, about, params), filled(text.title_en, about, params),
                  filled(text.body_ar, about, params), filled(text.body_en, about, params), link_of(about, staff)};
  if (reason && !reason->empty()) {
    message.body_ar += (message.body_ar.empty() ? "" : " ") + std::string("السبب: ") + *reason;
    message.body_en += (message.body_en.empty() ? "" : " ") + std::string("Reason: ") + *reason;
  }
  notify(db, user_id, message);
}

void tell_staff(db::Connection& db, std::string_view key, const About& about, const Params& params,
                const std::optional<std::string>& reason) {
  for (const std::string& id : active_staff(db)) tell(db, id, key, about, params, reason);
}

}  // namespace dv::notifications
