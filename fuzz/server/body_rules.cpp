// A request body through the rules: the first byte picks the rule set, the
// rest is the JSON the client sent. What a rule set lets through is its
// own normal form: checking it again passes and changes nothing.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include <nlohmann/json.hpp>

#include "rules/bodies.hpp"

namespace b = dv::rules::bodies;

namespace {

using Rules = const dv::rules::Body& (*)();

// The position in this list is what the first input byte selects, so inserting or reordering
// entries changes which rules a saved input reaches; appending also shifts bytes that wrap around.
// With 60 entries, byte 61 picks index 1, refresh.
constexpr Rules kRuleSets[] = {
    &b::login,
    &b::refresh,
    &b::password_forgot,
    &b::password_reset,
    &b::email_verify,
    &b::profile,
    &b::password_change,
    &b::two_step_setup,
    &b::two_step_enable,
    &b::two_step_disable,
    &b::account_delete,
    &b::user_create,
    &b::user_change,
    &b::register_organization,
    &b::register_vehicle_partner,
    &b::register_driver,
    &b::register_supplier,
    &b::delivery_estimate,
    &b::delivery_order,
    &b::delivery_draft,
    &b::vehicle,
    &b::vehicle_approval,
    &b::booking,
    &b::fleet_request,
    &b::fleet_offer,
    &b::catalog,
    &b::product,
    &b::quote_request,
    &b::supplier_quote,
    &b::solution_request,
    &b::solution_offer,
    &b::payout,
    &b::contact_message,
    &b::settings,
    &b::delivery_rates,
    &b::bank_account,
    &b::state,
    &b::city,
    &b::site_page,
    &b::team_member,
    &b::faq,
    &b::contact_details,
    &b::report_query,
    &b::empty,
    &b::note,
    &b::reason,
    &b::optional_reason,
    &b::order_status,
    &b::order_assign,
    &b::order_report,
    &b::rental_status,
    &b::fleet_status,
    &b::fleet_approve,
    &b::quote_send,
    &b::quote_award,
    &b::solution_status,
    &b::solution_accept,
    &b::receipt_upload,
    &b::payment_confirm,
    &b::payment_refund,
};

}  // namespace

// An empty input has no byte to pick a rule set with, so it ends at once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto& body = kRuleSets[data[0] % std::size(kRuleSets)]();
  // With exceptions turned off, text that is not JSON comes back as a discarded value. A one-byte
  // input leaves nothing to parse and ends the same way.
  const auto input = nlohmann::json::parse(data + 1, data + size, nullptr, false);
  if (input.is_discarded()) return 0;
  const auto checked = dv::rules::check(body, input);
  if (!checked.ok()) return 0;
  // The second pass reads the value the first one produced, not the client's input, so a rule that
  // rewrites a field must accept its own result and leave it as it is.
  const auto again = dv::rules::check(body, checked.value);
  if (!again.ok() || again.value != checked.value) std::abort();
  return 0;
}
