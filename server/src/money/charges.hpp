#pragma once
// What other areas ask of the money area: a charge for a record, the charge
// as the record shows it, the record's end, and a payee's earning. Amounts
// are whole cents everywhere inside the server; answers show them as
// numbers with at most two decimals. The rules: server/docs/money.md.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/users.hpp"
#include "db/database.hpp"

namespace dv::money {

// Charge kinds: the record a charge or an earning belongs to.
inline constexpr std::string_view delivery = "delivery";
inline constexpr std::string_view rental = "rental";
inline constexpr std::string_view fleet_period = "fleet_period";
inline constexpr std::string_view solution = "solution";

struct NewCharge {
  std::string_view kind;
  std::string subject_id;
  std::string subject_number;  // the record's number for people
  std::string payer_id;        // the client who pays
  std::int64_t amount_cents = 0;
  std::string currency = "SDG";
  std::optional<std::int64_t> due_at = std::nullopt;  // unix seconds
  // Fleet periods: YYYY-MM-DD, the end exclusive.
  std::optional<std::string> period_start = std::nullopt, period_end = std::nullopt;
};
// Gives the charge id. A record with nothing to pay gets no charge: an
// amount below one cent, an unknown kind or currency throw
// std::invalid_argument.
std::string create_charge(db::Connection& db, const NewCharge& charge);

// The record's charge as its `charge` member for this viewer (with
// `can_pay`: the payer, or staff acting for them, while it is unpaid), or
// null when the record has none.
nlohmann::json charge_of(db::Connection& db, std::string_view kind, const std::string& subject_id,
                         const auth::User& viewer);
// Every charge of the record, oldest first (a fleet request's periods).
nlohmann::json charges_of(db::Connection& db, std::string_view kind, const std::string& subject_id,
                          const auth::User& viewer);

// The record ended (cancelled): an unpaid charge becomes void, a paid one is
// marked refund due. A receipt still waiting stays for staff to check: the
// money may have arrived (confirmed, the charge is paid and refund due, and
// on_paid is not called; rejected, the charge becomes void).
void subject_cancelled(db::Connection& db, std::string_view kind, const std::string& subject_id);

// Told, inside the confirming transaction, when staff confirm a receipt and
// its charge becomes paid. Areas register one handler per kind at start.
using PaidHandler = std::function<void(db::Connection& db, const std::string& subject_id, const auth::User& staff)>;
void on_paid(std::string_view kind, PaidHandler handler);

struct NewEarning {
  std::string payee_id;
  std::string_view source;  // a charge kind: delivery or rental
  std::string subject_id;
  std::string subject_number;
  std::int64_t gross_cents = 0;
  double commission_percent = 0;  // the platform keeps this share
  std::string currency = "SDG";
  // What the record earned before at the same percent, when it earns in
  // parts: the commission is the running total's less what was kept before,
  // so the parts' nets add up to the whole's.
  std::int64_t gross_before_cents = 0;
  std::optional<std::string> charge_id = std::nullopt;  // the paid charge it was earned by (a fleet period)
};
// Gives the earning's id. Net is gross less the commission.
std::int64_t add_earning(db::Connection& db, const NewEarning& earning);
// The platform's share of a gross at a percent, rounded to the cent, halves
// away from zero: what an earning keeps and what a booking shows beforehand.
std::int64_t commission_cents(std::int64_t gross_cents, double percent);
// The commission percent the settings give for a source (`commission_delivery`,
// `commission_rental`); 0 when unset.
double commission_percent(db::Connection& db, std::string_view source);

// What is owed now: the unpaid nets per payee and currency, where above
// zero, ordered by payee name. The payouts screen and the owed report read it.
struct Owed {
  std::string payee_id;
  std::string name;  // the organization's name for organizations
  std::string role;
  std::optional<std::string> phone;
  std::string currency;
  std::int64_t cents = 0;
};
std::vector<Owed> owed_balances(db::Connection& db);

// GET /payments's total for a receipt status ("" for every receipt): the
// staff's queue of receipts to check is "uploaded".
std::int64_t count_payments(db::Connection& db, const std::string& status);

// Cents as an exact decimal text with two places: "1500.50", "-0.05".
std::string amount_text(std::int64_t cents);
// "1500.50 SDG" for notification texts.
std::string money_text(std::int64_t cents, std::string_view currency);

// Cents as an answer's number (1500.5) and a checked amount back to cents.
nlohmann::json amount_json(std::int64_t cents);
std::int64_t to_cents(double amount);

// Demo data: a receipt for a charge that can take one (`can_pay`), with a
// small stored picture as its file, uploaded by the payer. `uploaded`
// leaves the charge processing; `confirmed` makes it paid (on_paid is NOT
// called: the seed sets its record's status itself); `rejected` leaves it
// unpaid, ready for another receipt. Gives the receipt's id.
struct SeedReceipt {
  std::string charge_id;
  std::string_view status = "uploaded";  // uploaded, confirmed or rejected
  std::string staff_id = {};             // who confirmed or rejected it
  std::optional<std::string> note = std::nullopt, reason = std::nullopt, reference = std::nullopt;
  std::optional<std::int64_t> at = std::nullopt;  // unix seconds of the upload; now when absent
};
std::string seed_receipt(db::Connection& db, const std::filesystem::path& data_dir, const SeedReceipt& receipt);
// The usual case: the charge paid by a confirmed receipt.
std::string seed_confirmed_receipt(db::Connection& db, const std::filesystem::path& data_dir,
                                   const std::string& charge_id, const std::string& staff_id);

}  // namespace dv::money
