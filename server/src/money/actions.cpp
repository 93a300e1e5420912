/*
 * Decides who may pay a charge and which decisions a receipt still accepts, and connects those
 * rules to the database. Each flow loads its record by id, answers an action with a refusal or
 * with nothing, and builds the reply from a second read by id. The checks look only at the record
 * they are handed, so a caller that goes on to write needs a fresh one.
 */
#include "money/actions.hpp"

namespace dv::money {
namespace {

constexpr platform::Refusal not_payable{409, "CHARGE_NOT_PAYABLE"};
constexpr platform::Refusal wrong_state{409, "PAYMENT_STATE"};

}  // namespace

bool is_payer_or_staff(const Charge& charge, const auth::User& viewer) {
  return viewer.id == charge.payer_id || auth::is_staff(viewer);
}

bool can_pay(const Charge& charge, const auth::User& viewer) {
  return charge.status == "unpaid" && !charge.subject_cancelled && is_payer_or_staff(charge, viewer);
}

std::optional<Charge> ChargeFlow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_charge(ctx.db, id);
}

std::optional<platform::Refusal> ChargeFlow::refusal(http::Context&, const Actor& actor, const Charge& charge, Action) {
  if (!can_pay(charge, actor)) return not_payable;
  return std::nullopt;
}

nlohmann::json ChargeFlow::answer(http::Context& ctx, const Actor& actor, const std::string& id) {
  return charge_record(ctx.db, id, actor);
}

std::optional<platform::Refusal> refusal(const Payment& payment, PaymentAction action) {
  switch (action) {
    case PaymentAction::confirm:
    case PaymentAction::reject:
      if (payment.status != "uploaded") return wrong_state;
      break;
    case PaymentAction::refund:
      // A partly refunded receipt stays confirmed: with 1000 of 1500 cents returned it takes
      // another refund, at 1500 it is refused.
      if (payment.status != "confirmed" || payment.refunded_cents >= payment.charge.amount_cents) return wrong_state;
      break;
  }
  return std::nullopt;
}

std::optional<Payment> PaymentFlow::find(http::Context& ctx, const Actor&, const std::string& id) {
  return find_payment(ctx.db, id);
}

nlohmann::json PaymentFlow::answer(http::Context& ctx, const Actor&, const std::string& id) {
  return payment_record(ctx.db, id);
}

}  // namespace dv::money
