/*
 * Sends the money area's notifications: a new receipt to staff, decisions and refunds to the
 * payer, a payout to the payee. Each function picks a text key and its parameters; messages to the
 * payer go through tell_payer, which adds the record's name in English and Arabic and points to
 * the record. No state is kept between calls.
 */
#include "money/notices.hpp"

#include <vector>

#include "money/charges.hpp"
#include "notifications/notices.hpp"

namespace dv::money {
namespace {

using notifications::Kind;

// The payer opens the record the charge is for.
notifications::About about_subject(const Charge& charge) {
  // Any kind not tested here falls through to delivery_order, so a new charge kind needs its own
  // branch.
  const Kind kind = charge.kind == rental         ? Kind::rental
                    : charge.kind == fleet_period ? Kind::fleet_request
                    : charge.kind == solution     ? Kind::solution
                                                  : Kind::delivery_order;
  return {kind, charge.subject_id};
}

notifications::Params subject_params(const Charge& charge) {
  const SubjectName subject = subject_name(charge);
  return {{"subject", subject.en}, {"subject_ar", subject.ar}};
}

// params is taken by value so that the subject's names can be appended to the caller's own
// entries.
void tell_payer(db::Connection& db, const Charge& charge, std::string_view key, notifications::Params params) {
  for (auto& param : subject_params(charge)) params.push_back(std::move(param));
  notifications::tell(db, charge.payer_id, key, about_subject(charge), params);
}

}  // namespace

void tell_staff_of_upload(db::Connection& db, const Charge& charge, const std::string& client) {
  // The ids are read into a list first, so the query is finished before notifications go out on
  // the same connection.
  std::vector<std::string> staff;
  {
    auto rows = db.query(
        "SELECT id FROM users WHERE role IN ('admin', 'employee') AND status = 'active' AND email_verified = 1 "
        "AND deleted_at IS NULL");
    while (rows.step()) staff.push_back(rows.text(0));
  }
  notifications::Params params = subject_params(charge);
  params.emplace_back("name", client);
  for (const auto& id : staff) notifications::tell(db, id, "money.receipt_uploaded", {Kind::receipts, ""}, params);
}

void tell_confirmed(db::Connection& db, const Charge& charge) {
  tell_payer(db, charge, "money.payment_confirmed", {{"amount", money_text(charge.amount_cents, charge.currency)}});
}

void tell_rejected(db::Connection& db, const Charge& charge, const std::string& reason) {
  // Once the record has ended there is nothing to upload again.
  tell_payer(db, charge, charge.subject_cancelled ? "money.receipt_rejected_ended" : "money.receipt_rejected",
             {{"reason", reason}});
}

void tell_refunded(db::Connection& db, const Charge& charge, std::int64_t cents, const std::string& reason) {
  // The amount is the cents passed in, not the charge's amount, because a refund may cover only
  // part of it.
  tell_payer(db, charge, "money.refund_recorded", {{"amount", money_text(cents, charge.currency)}, {"reason", reason}});
}

void tell_payout(db::Connection& db, const std::string& payee_id, std::int64_t cents, const std::string& currency,
                 const std::string& paid_at, const std::string& reference) {
  notifications::tell(db, payee_id, "money.payout_sent", {Kind::earnings, ""},
                      {{"amount", money_text(cents, currency)}, {"date", paid_at}, {"reference", reference}});
}

}  // namespace dv::money
