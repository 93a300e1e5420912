#include "fleet/records.hpp"

#include <algorithm>

#include "money/charges.hpp"
#include "rentals/interval.hpp"
#include "rentals/records.hpp"
#include "rules/enums.hpp"

namespace dv::fleet {

std::optional<Request> find_request(db::Connection& db, const std::string& id) {
  auto row = db.query(
      "SELECT id, number, status, organization_id, vehicle_type, vehicle_count, start_date, end_date, with_driver, "
      "currency, quoted_total FROM fleet_requests WHERE id = ?",
      id);
  if (!row.step()) return std::nullopt;
  Request request;
  request.id = row.text(0);
  request.number = row.integer(1);
  request.status = row.text(2);
  request.organization_id = row.text(3);
  request.vehicle_type = row.text(4);
  request.vehicle_count = row.integer(5);
  request.start_date = row.text(6);
  request.end_date = row.text(7);
  request.with_driver = row.integer(8) != 0;
  request.currency = row.optional_text(9);
  if (!row.is_null(10)) request.quoted_total = row.integer(10);
  return request;
}

std::vector<std::string_view> serving_types(std::string_view fleet_type) {
  // A heavy truck does not serve a light truck request: the roads and loads
  // the client has in mind may not suit it; `other` lets staff choose.
  if (fleet_type == "suv_4x4" || fleet_type == "pickup") return {"hilux_4x4"};
  if (fleet_type == "minibus") return {"mini_bus"};
  if (fleet_type == "light_truck") return {"medium_truck"};
  if (fleet_type == "other")
    return {rules::enums::listing_vehicle_types.begin(), rules::enums::listing_vehicle_types.end()};
  return {};
}

std::vector<FreeVehicle> free_vehicles(db::Connection& db, const Request& request, const Contract& contract) {
  const auto types = serving_types(request.vehicle_type);
  const std::int64_t start_at = rentals::khartoum_start(contract.start);
  const std::int64_t end_at = rentals::khartoum_start(contract.end);
  std::vector<FreeVehicle> free;
  auto rows = db.query(
      "SELECT v.id, v.type, v.year, c.name_ar, c.name_en, v.plate, COALESCE(NULLIF(o.organization_name, ''), o.name), "
      "v.owner_id IS NULL FROM vehicles v JOIN cities c ON c.id = v.city_id LEFT JOIN users o ON o.id = v.owner_id "
      "WHERE v.approval = 'approved' AND v.service_status = 'listed' AND (v.owner_id IS NULL OR v.owner_id != ?) "
      "AND (? = 0 OR v.driver_available = 1)",
      request.organization_id, request.with_driver);
  while (rows.step()) {
    const std::string type = rows.text(1);
    if (std::find(types.begin(), types.end(), type) == types.end()) continue;
    FreeVehicle vehicle;
    vehicle.id = rows.text(0);
    vehicle.type = type;
    if (!rows.is_null(2)) vehicle.year = rows.integer(2);
    vehicle.city_ar = rows.text(3);
    vehicle.city_en = rows.text(4);
    vehicle.plate = rows.text(5);
    if (rows.integer(7) == 0) vehicle.owner = rows.text(6);
    free.push_back(std::move(vehicle));
  }
  std::erase_if(free,
                [&](const FreeVehicle& vehicle) { return rentals::vehicle_held(db, vehicle.id, start_at, end_at); });
  const auto& order = rules::enums::listing_vehicle_types;
  const auto rank = [&](const std::string& type) {
    return std::find(order.begin(), order.end(), type) - order.begin();
  };
  std::sort(free.begin(), free.end(), [&](const FreeVehicle& a, const FreeVehicle& b) {
    return std::pair(rank(a.type), a.plate) < std::pair(rank(b.type), b.plate);
  });
  return free;
}

std::string plate_of(db::Connection& db, const std::string& vehicle_id) {
  auto row = db.query("SELECT plate FROM vehicles WHERE id = ?", vehicle_id);
  return row.step() ? row.text(0) : vehicle_id;
}

std::vector<Match> matches_of(db::Connection& db, const std::string& request_id) {
  auto rows = db.query(
      "SELECT m.vehicle_id, v.plate, m.unit, m.price, v.approval = 'approved' AND v.service_status = 'listed' "
      "FROM fleet_matches m JOIN vehicles v ON v.id = m.vehicle_id WHERE m.request_id = ? ORDER BY m.position",
      request_id);
  std::vector<Match> matches;
  while (rows.step())
    matches.push_back({rows.text(0), rows.text(1), rows.text(2), rows.integer(3), rows.integer(4) != 0});
  return matches;
}

Booked book_contract(db::Connection& db, const Request& request, std::int64_t approved_at,
                     const std::string& actor_id) {
  const Contract contract = *contract_of(request.start_date, request.end_date);
  const std::int64_t days = days_of(contract);
  const std::int64_t months = whole_months(contract).value_or(0);
  Booked booked;
  std::vector<Price> prices;
  for (const Match& match : matches_of(db, request.id)) {
    rentals::NewRental booking;
    booking.vehicle_id = match.vehicle_id;
    booking.organization_id = request.organization_id;
    booking.status = "confirmed";
    booking.unit = match.unit;
    booking.duration = match.unit == "month" ? months : days;
    booking.start_at = rentals::khartoum_start(contract.start);
    booking.end_at = rentals::khartoum_start(contract.end);
    booking.with_driver = request.with_driver;
    booking.total = match.price * booking.duration;
    booking.currency = request.currency.value_or("SDG");
    booking.fleet_request_id = request.id;
    booking.created_by = actor_id;
    booked.rentals.push_back(rentals::add_rental(db, booking));
    prices.push_back({match.unit, match.price});
  }
  const int hours = rentals::unpaid_hours(db);
  for (const Period& period : periods_of(contract, prices)) {
    money::NewCharge charge;
    charge.kind = money::fleet_period;
    charge.subject_id = request.id;
    charge.subject_number = std::to_string(request.number);
    charge.payer_id = request.organization_id;
    charge.amount_cents = period.amount;
    charge.currency = request.currency.value_or("SDG");
    charge.due_at = due_at(period.start, approved_at, hours);
    charge.period_start = rentals::date_text(period.start);
    charge.period_end = rentals::date_text(period.end);
    booked.charges.push_back(money::create_charge(db, charge));
    if (booked.charges.size() == 1) {
      booked.first_amount = period.amount;
      booked.first_due = *charge.due_at;
    }
  }
  return booked;
}

std::int64_t overdue_periods(db::Connection& db, std::int64_t now) {
  auto row = db.query(
      "SELECT count(*) FROM charges c JOIN fleet_requests r ON r.id = c.subject_id WHERE c.kind = 'fleet_period' "
      "AND c.status = 'unpaid' AND c.due_at <= ? AND r.status = 'approved'",
      now);
  row.step();
  return row.integer(0);
}

}  // namespace dv::fleet
