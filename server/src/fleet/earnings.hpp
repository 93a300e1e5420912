#pragma once
// What the owners of a contract's vehicles earn: each booking its share of
// every paid period, once, as the period's payment is confirmed.
#include <string>

#include "db/database.hpp"

namespace dv::fleet {

// Adds the earnings of the request's paid periods not yet earned, for every
// booking of an owner's vehicle that is not cancelled; the caller holds the
// write transaction.
void earn_paid_periods(db::Connection& db, const std::string& request_id);

}  // namespace dv::fleet
