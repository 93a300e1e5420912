#pragma once
// Whom procurement tells of a quote request, and with which notice.
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "procurement/actions.hpp"

namespace dv::procurement {

// The suppliers just asked to price the request.
void tell_invited(db::Connection& db, const Request& request, const std::vector<std::string>& supplier_ids);

// A new request: staff raised it for a client (told the client, when there
// is one), or a client raised it (told staff).
void tell_raised(db::Connection& db, const Request& request, bool by_staff);

// Every asked supplier, of how the request ended for it: `winner_id` the
// awarded quote, none when closed without an award.
void tell_outcome(db::Connection& db, const Request& request, const std::optional<std::string>& winner_id);

}  // namespace dv::procurement
