#pragma once
// Whom a fleet request's changes are told to; the texts are the fleet block
// of notifications/notice_texts.cpp.
#include <cstdint>
#include <string>
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "fleet/records.hpp"

namespace dv::fleet {

// Staff entering a request tell its client; a client's own request is told to staff.
void tell_created(db::Connection& db, const auth::User& actor, const Request& request);

// The client, of the staff's search ("fleet.processing", "fleet.not_found").
void tell_client(db::Connection& db, const Request& request, std::string_view key);
// The client, of the offer waiting for its answer.
void tell_offered(db::Connection& db, const Request& request, std::int64_t total, const std::string& currency);

// The other side of the answer to the offer: the client when staff recorded
// it, staff when the client gave it. An approval is told with its first
// period's amount and due time.
void tell_approved(db::Connection& db, const auth::User& actor, const Request& request, const Booked& booked);
void tell_rejected(db::Connection& db, const auth::User& actor, const Request& request);

// Each owner but the client whose vehicle the contract booked.
void tell_owners_booked(db::Connection& db, const Request& request, const Booked& booked);

}  // namespace dv::fleet
