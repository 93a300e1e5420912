#pragma once
// Whom a vehicle's changes are told to; the texts are the vehicles block of
// notifications/notice_texts.cpp.
#include <string>

#include "db/database.hpp"
#include "vehicles/records.hpp"

namespace dv::vehicles {

// Staff: a new or changed vehicle waits for their review.
void tell_staff_to_review(db::Connection& db, const std::string& vehicle_id, const std::string& plate);

// The owner, if the vehicle has one (the company's has none).
void tell_owner_approved(db::Connection& db, const Vehicle& vehicle);
void tell_owner_rejected(db::Connection& db, const Vehicle& vehicle, const std::string& reason);

}  // namespace dv::vehicles
