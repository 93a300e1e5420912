/*
 * Turns booking changes into notifications, each named by a text key. All of them end in the local
 * tell, which attaches the booking's id and number to the message. Changes that someone may have
 * acted on go through tell_parties first, which decides who hears of them. No transaction is
 * opened here, so the messages belong to whatever the caller has open on the connection.
 */
#include "rentals/notices.hpp"

#include <string_view>

#include "notifications/notices.hpp"

namespace dv::rentals::notices {
namespace {

notifications::About about(const Rental& rental) { return {notifications::Kind::rental, rental.id, rental.number}; }

void tell(db::Connection& db, const std::string& user_id, const Rental& rental, std::string_view key,
          const std::optional<std::string>& reason = std::nullopt) {
  notifications::tell(db, user_id, key, about(rental), {}, reason);
}

// The client and, with `owner_too`, the owner, leaving out whoever acted.
void tell_parties(db::Connection& db, const std::optional<std::string>& actor_id, const Rental& rental,
                  std::string_view key, bool owner_too, const std::optional<std::string>& reason = std::nullopt) {
  if (actor_id != rental.organization_id) tell(db, rental.organization_id, rental, key, reason);
  // Example: an organization renting its own vehicle has owner_id equal to organization_id, so
  // this test fails and only the line above can send. A company vehicle has no owner_id and stops
  // at the second condition.
  if (owner_too && rental.owner_id && rental.owner_id != actor_id && rental.owner_id != rental.organization_id)
    tell(db, *rental.owner_id, rental, key, reason);
}

}  // namespace

void booked(db::Connection& db, const Rental& rental) { tell(db, rental.organization_id, rental, "rentals.booked"); }

void confirmed(db::Connection& db, const std::string& actor_id, const Rental& rental) {
  tell_parties(db, actor_id, rental, "rentals.confirmed", true);
}

void started(db::Connection& db, const std::string& actor_id, const Rental& rental) {
  tell_parties(db, actor_id, rental, "rentals.started", false);
}

void completed(db::Connection& db, const std::string& actor_id, const Rental& rental) {
  tell_parties(db, actor_id, rental, "rentals.completed", true);
}

void cancelled(db::Connection& db, const Rental& rental, const std::optional<std::string>& reason,
               const std::optional<std::string>& actor_id) {
  // Both conditions count: a cancel with an actor, or with a different reason, keeps the general
  // cancelled text.
  const bool expired = reason == unpaid_reason && !actor_id;
  // The sweep's reason is a code for the history, not words for people.
  const auto told_reason = reason == unpaid_reason ? std::nullopt : reason;
  tell_parties(db, actor_id, rental, expired ? "rentals.expired" : "rentals.cancelled", true, told_reason);
}

void fleet_booked(db::Connection& db, const Rental& rental) {
  // The owner is read without a test, so call this only for a rental whose vehicle has an
  // owner_id.
  tell(db, *rental.owner_id, rental, "rentals.fleet_booked");
}

}  // namespace dv::rentals::notices
