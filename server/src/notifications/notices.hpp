#pragma once
// Telling people about a record: an area says whom to tell, about which
// record and with which notice; the texts live in one table
// (notice_texts.cpp) and the link a notification carries is worked out here,
// from the record's kind and whether the person told is staff.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/database.hpp"

namespace dv::notifications {

// What a notice is about; each kind has one staff screen and one screen for
// the other parties (see link_of).
enum class Kind {
  delivery_order,
  rental,
  fleet_request,
  solution,
  quote_request,
  vehicle,
  receipts,
  account,
  messages,
  earnings
};

struct About {
  Kind kind;
  std::string id;           // the record's id; empty for a kind without one (receipts, account, messages, earnings)
  std::int64_t number = 0;  // the record's number, where it has one
};

// The console address of the record, without the language.
std::string link_of(const About& about, bool staff);

// A notice's four texts. The placeholders, with one meaning each:
//   {number}  the record's number, digits only (a text writes "#{number}")
//   {reason}  the reason staff gave
//   {amount}  a sum of money with its currency
//   {name}    the person or organization who acted
//   {plate}   a vehicle's plate
//   {subject}    what a payment is for, as its English text names it ("Booking #12")
//   {subject_ar} the same in Arabic ("الحجز #12")
//   {due}        a time in Khartoum, "YYYY-MM-DD HH:MM"
//   {date}       a day, YYYY-MM-DD
//   {reference}  a bank transfer's reference
struct NoticeText {
  std::string_view title_ar;
  std::string_view title_en;
  std::string_view body_ar;
  std::string_view body_en;
};
// The texts of notice `key` ("rentals.started"); throws for an unknown key.
const NoticeText& notice_text(std::string_view key);

// The values of the placeholders other than {number}, which comes from About.
using Params = std::vector<std::pair<std::string_view, std::string>>;

// Adds the notice to `user_id`'s notifications inside the caller's
// transaction; an erased account is told nothing. A `reason` given (and not
// empty) is added to the body as "السبب: …" / "Reason: …".
void tell(db::Connection& db, const std::string& user_id, std::string_view key, const About& about,
          const Params& params = {}, const std::optional<std::string>& reason = std::nullopt);

// The same to every active staff member.
void tell_staff(db::Connection& db, std::string_view key, const About& about, const Params& params = {},
                const std::optional<std::string>& reason = std::nullopt);

}  // namespace dv::notifications
