#pragma once
// What other areas ask of the money area: a charge for a record, the charge
// as the record shows it, the record's end, and a payee's earning. Amounts
// are whole cents everywhere inside the server; answers show them as
// numbers with at most two decimals.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
  std::optional<std::int64_t> due_at;  // unix seconds
  std::optional<std::string> period_start, period_end;  // fleet periods, YYYY-MM-DD, end exclusive
};
std::string create_charge(db::Connection& db, const NewCharge& charge);  // gives the charge id

// The record's charge as its `charge` member for this viewer (with
// `can_pay`: the payer, or staff acting for them, while it is unpaid), or
// null when the record has none.
nlohmann::json charge_of(db::Connection& db, std::string_view kind, const std::string& subject_id,
                         const auth::User& viewer);

// The record ended (cancelled): an unpaid charge becomes void, receipts
// still waiting are rejected, and a paid one is marked refund due.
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
};
void add_earning(db::Connection& db, const NewEarning& earning);

// Cents as an answer's number (1500.5) and a checked amount back to cents.
nlohmann::json amount_json(std::int64_t cents);
std::int64_t to_cents(double amount);

}  // namespace dv::money
