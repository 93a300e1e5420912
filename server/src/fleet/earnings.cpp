/*
 * Turns the paid period charges of a fleet contract into earnings for the owners of the booked
 * vehicles. For each booking it rebuilds the contract's periods from that booking's own price,
 * finds the paid charge that starts on the same day, and adds an earning unless that booking
 * already has one for that charge. A repeated call therefore skips the pairs already written and
 * adds just what was paid since.
 */
#include "fleet/earnings.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fleet/periods.hpp"
#include "fleet/records.hpp"
#include "money/charges.hpp"
#include "rentals/interval.hpp"

namespace dv::fleet {
namespace {

struct OwnersBooking {
  std::string id;
  std::int64_t number = 0;
  std::string owner_id;
  Price price;
  double commission_percent = 0;  // as fixed at booking
  std::string currency;
};

// book_contract() sets a rental's total to price × duration, so the division gives back the unit
// price: 30 days at 5000 cents make 150000, and 150000 / 30 is 5000 again.
std::vector<OwnersBooking> owners_bookings(db::Connection& db, const std::string& request_id) {
  std::vector<OwnersBooking> bookings;
  auto rows = db.query(
      "SELECT r.id, r.number, v.owner_id, r.unit, r.total / r.duration, r.commission_percent, r.currency "
      "FROM rentals r JOIN vehicles v ON v.id = r.vehicle_id WHERE r.fleet_request_id = ? "
      "AND r.status <> 'cancelled' AND v.owner_id IS NOT NULL AND r.commission_percent IS NOT NULL ORDER BY r.number",
      request_id);
  while (rows.step())
    bookings.push_back(
        {rows.text(0), rows.integer(1), rows.text(2), {rows.text(3), rows.integer(4)}, rows.real(5), rows.text(6)});
  return bookings;
}

// The paid periods' charges by their first day.
std::map<std::string, std::string> paid_charges(db::Connection& db, const std::string& request_id) {
  // The key is the text book_contract() wrote with rentals::date_text(). The lookup below formats
  // the period's start with the same function, so both must keep one format.
  std::map<std::string, std::string> paid;
  auto rows = db.query(
      "SELECT period_start, id FROM charges WHERE kind = 'fleet_period' AND subject_id = ? AND status = 'paid'",
      request_id);
  while (rows.step()) paid[rows.text(0)] = rows.text(1);
  return paid;
}

bool earned(db::Connection& db, const std::string& rental_id, const std::string& charge_id) {
  return db.query("SELECT 1 FROM earnings WHERE subject_id = ? AND charge_id = ?", rental_id, charge_id).step();
}

}  // namespace

void earn_paid_periods(db::Connection& db, const std::string& request_id) {
  const auto request = find_request(db, request_id);
  if (!request) return;
  const auto contract = contract_of(request->start_date, request->end_date);
  if (!contract) return;
  const auto paid = paid_charges(db, request_id);
  for (const OwnersBooking& booking : owners_bookings(db, request_id)) {
    // Counted in calendar order whatever order they are paid in, so the
    // periods' commissions add up to the booking's.
    std::int64_t before = 0;
    // Given this one price, periods_of() yields the booking's own share of each period, while the
    // charge itself holds the sum over all vehicles.
    for (const Period& period : periods_of(*contract, {booking.price})) {
      const auto charge = paid.find(rentals::date_text(period.start));
      if (charge != paid.end() && !earned(db, booking.id, charge->second)) {
        money::NewEarning earning;
        earning.payee_id = booking.owner_id;
        earning.source = money::rental;
        earning.subject_id = booking.id;
        earning.subject_number = std::to_string(booking.number);
        earning.gross_cents = period.amount;
        earning.commission_percent = booking.commission_percent;
        earning.currency = booking.currency;
        earning.gross_before_cents = before;
        earning.charge_id = charge->second;
        money::add_earning(db, earning);
      }
      // Outside the `if`, so unpaid and already earned periods count too: with periods of 3000,
      // 3000 and 1000 cents, the third carries 6000 before it even when it is paid first.
      before += period.amount;
    }
  }
}

}  // namespace dv::fleet
