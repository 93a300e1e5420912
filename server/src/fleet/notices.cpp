/*
 * Sends the notices that follow a fleet request's changes. Where either side can act, the actor
 * decides the receiver: staff's deeds go to the client, the client's to staff. Each notice is a
 * text key plus the request it is about, with sums and times passed as finished strings. Owners of
 * booked vehicles are told apart from that, rental by rental.
 */
#include "fleet/notices.hpp"

#include <ctime>

#include "money/charges.hpp"
#include "notifications/notices.hpp"
#include "rentals/interval.hpp"
#include "rentals/notices.hpp"
#include "rentals/records.hpp"

namespace dv::fleet {
namespace {

notifications::About about(const Request& request) {
  return {notifications::Kind::fleet_request, request.id, request.number};
}

// As the texts show a sum: "1500.5 SDG".
std::string amount_text(std::int64_t cents, const std::string& currency) {
  return money::amount_json(cents).dump() + " " + currency;
}

// "YYYY-MM-DD HH:MM" in Khartoum.
std::string khartoum_time_text(std::int64_t at) {
  // The offset is added first and the result read as UTC, so the server's own time zone has no
  // effect on the text.
  const std::time_t local = at + rentals::khartoum_offset;
  std::tm parts{};
  gmtime_r(&local, &parts);
  // A four-digit year gives 16 characters and the closing null, which fits in 20.
  char text[20];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// One notice for each side: the client's when staff acted, the staff's when the client did.
void tell_other_side(db::Connection& db, const auth::User& actor, const Request& request, std::string_view client_key,
                     std::string_view staff_key) {
  if (auth::is_staff(actor))
    tell_client(db, request, client_key);
  else
    notifications::tell_staff(db, staff_key, about(request));
}

}  // namespace

void tell_created(db::Connection& db, const auth::User& actor, const Request& request) {
  tell_other_side(db, actor, request, "fleet.entered", "fleet.new");
}

void tell_client(db::Connection& db, const Request& request, std::string_view key) {
  notifications::tell(db, request.organization_id, key, about(request));
}

void tell_offered(db::Connection& db, const Request& request, std::int64_t total, const std::string& currency) {
  notifications::tell(db, request.organization_id, "fleet.offered", about(request),
                      {{"amount", amount_text(total, currency)}});
}

void tell_approved(db::Connection& db, const auth::User& actor, const Request& request, const Booked& booked) {
  // Staff get no sum or due time. The client's text reads `*request.currency` unchecked, so the
  // request must have been loaded after save_offer() set the currency.
  if (!auth::is_staff(actor)) return notifications::tell_staff(db, "fleet.client_approved", about(request));
  notifications::tell(
      db, request.organization_id, "fleet.approved", about(request),
      {{"amount", amount_text(booked.first_amount, *request.currency)}, {"due", khartoum_time_text(booked.first_due)}});
}

void tell_rejected(db::Connection& db, const auth::User& actor, const Request& request) {
  tell_other_side(db, actor, request, "fleet.rejected", "fleet.client_rejected");
}

void tell_owners_booked(db::Connection& db, const Request& request, const Booked& booked) {
  // An owner with three vehicles in the contract gets three notices, one for each rental. A
  // vehicle without an owner has nobody to tell.
  for (const auto& rental_id : booked.rentals) {
    const auto rental = rentals::find_rental(db, rental_id);
    if (rental && rental->owner_id && *rental->owner_id != request.organization_id)
      rentals::notices::fleet_booked(db, *rental);
  }
}

}  // namespace dv::fleet
