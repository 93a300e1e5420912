#pragma once
// Whom a booking's changes are told to; the texts are the rentals block of
// notifications/notice_texts.cpp. The person who acted is not told, and the
// owner who rents their own vehicle is told once, as the client.
#include <optional>
#include <string>

#include "db/database.hpp"
#include "rentals/records.hpp"

namespace dv::rentals::notices {

// The client: the booking waits for its payment.
void booked(db::Connection& db, const Rental& rental);
// Staff confirmed the payment (`actor_id`): the client and the owner.
void confirmed(db::Connection& db, const std::string& actor_id, const Rental& rental);
// The vehicle was handed over: the client.
void started(db::Connection& db, const std::string& actor_id, const Rental& rental);
// The vehicle came back: the client and the owner.
void completed(db::Connection& db, const std::string& actor_id, const Rental& rental);
// The client and the owner; the platform's unpaid sweep (`actor_id` none,
// reason unpaid_reason) says why in its own text.
void cancelled(db::Connection& db, const Rental& rental, const std::optional<std::string>& reason,
               const std::optional<std::string>& actor_id);
// The owner: their vehicle was booked for a fleet contract.
void fleet_booked(db::Connection& db, const Rental& rental);

}  // namespace dv::rentals::notices
