#pragma once
// Whom the money area tells of a receipt, a refund or a payout.
#include <cstdint>
#include <string>

#include "db/database.hpp"
#include "money/records.hpp"

namespace dv::money {

// Staff who check receipts: active, with a confirmed e-mail address.
void tell_staff_of_upload(db::Connection& db, const Charge& charge, const std::string& client);

// The payer, of a decision on their receipt or a refund of it.
void tell_confirmed(db::Connection& db, const Charge& charge);
void tell_rejected(db::Connection& db, const Charge& charge, const std::string& reason);
void tell_refunded(db::Connection& db, const Charge& charge, std::int64_t cents, const std::string& reason);

// The payee, of money sent on `paid_at` (YYYY-MM-DD) with the bank's reference.
void tell_payout(db::Connection& db, const std::string& payee_id, std::int64_t cents, const std::string& currency,
                 const std::string& paid_at, const std::string& reference);

}  // namespace dv::money
