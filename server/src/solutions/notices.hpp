#pragma once
// Whom a solution's changes are told to; the texts are the solutions block
// of notifications/notice_texts.cpp, keyed "solutions.<event>".
#include <string_view>

#include "auth/users.hpp"
#include "db/database.hpp"
#include "solutions/records.hpp"

namespace dv::solutions {

void tell_client(db::Connection& db, const Solution& solution, std::string_view key);
void tell_staff(db::Connection& db, const Solution& solution, std::string_view key);
// The other side of an answer: staff when the client gave it, the client
// when staff recorded it.
void tell_other_side(db::Connection& db, const auth::User& actor, const Solution& solution, std::string_view key);

}  // namespace dv::solutions
