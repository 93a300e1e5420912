#pragma once
// Who may do what with money (server/docs/money.md): who may pay a charge,
// and which decisions a receipt still takes.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "http/context.hpp"
#include "money/records.hpp"
#include "platform/workflow.hpp"

namespace dv::money {

bool is_payer_or_staff(const Charge& charge, const auth::User& viewer);
bool can_pay(const Charge& charge, const auth::User& viewer);

// A receipt for the charge of the path: the charge is the payer's and
// staff's to see, and takes one while can_pay holds.
enum class ChargeAction { pay };
struct ChargeFlow {
  using Record = Charge;
  using Actor = auth::User;
  using Action = ChargeAction;
  static const auth::User& actor_of(http::Context& ctx) { return ctx.user(); }
  static std::optional<Charge> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor& actor, const Charge& charge) { return is_payer_or_staff(charge, actor); }
  static std::optional<platform::Refusal> refusal(http::Context& ctx, const Actor& actor, const Charge& charge,
                                                  Action action);
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};

// Staff decide a waiting receipt once; a confirmed one takes refunds up to
// its charge's amount.
enum class PaymentAction { confirm, reject, refund };
std::optional<platform::Refusal> refusal(const Payment& payment, PaymentAction action);

struct PaymentFlow {
  using Record = Payment;
  using Actor = auth::User;
  using Action = PaymentAction;
  static const auth::User& actor_of(http::Context& ctx) { return ctx.user(); }
  static std::optional<Payment> find(http::Context& ctx, const Actor& actor, const std::string& id);
  static bool may_see(const Actor&, const Payment&) { return true; }
  static std::optional<platform::Refusal> refusal(http::Context&, const Actor&, const Payment& payment, Action action) {
    return money::refusal(payment, action);
  }
  static nlohmann::json answer(http::Context& ctx, const Actor& actor, const std::string& id);
};

}  // namespace dv::money
