/*
 * Holds the rates of the delivery categories and works out distances and fees from them. price_of
 * reads the rates, refuses a category without a price or a parcel that is too heavy, and then adds
 * the base, distance and weight parts. An unset rate stays distinct from a rate of 0 throughout,
 * because the first can mean "no price" and the second means free.
 */
#include "delivery/pricing.hpp"

#include <cmath>
#include <numbers>

#include "http/error.hpp"
#include "money/charges.hpp"

namespace dv::delivery {
namespace {

std::optional<std::int64_t> cents(const db::Statement& row, int column) {
  if (row.is_null(column)) return std::nullopt;
  return row.integer(column);
}

nlohmann::json amount_or_null(const std::optional<std::int64_t>& value) {
  return value ? money::amount_json(*value) : nlohmann::json(nullptr);
}

}  // namespace

double distance_km(double lat1, double lng1, double lat2, double lng2) {
  constexpr double earth_radius_km = 6371.0088;  // mean radius
  const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180.0; };
  const double dlat = radians(lat2 - lat1);
  const double dlng = radians(lng2 - lng1);
  const double a = std::pow(std::sin(dlat / 2), 2) +
                   std::cos(radians(lat1)) * std::cos(radians(lat2)) * std::pow(std::sin(dlng / 2), 2);
  // Rounding can push the root slightly above 1 for points on opposite sides of the globe, where
  // asin would give NaN.
  const double km = 2 * earth_radius_km * std::asin(std::min(1.0, std::sqrt(a)));
  return std::round(km * 10) / 10;
}

// Nothing means the category is unknown; a known one without prices comes back with empty rates.
std::optional<Rates> rates_of(db::Connection& db, const std::string& category) {
  auto row =
      db.query("SELECT base_fee, per_km, per_kg, max_weight_kg FROM delivery_categories WHERE code = ?", category);
  if (!row.step()) return std::nullopt;
  return Rates{cents(row, 0), cents(row, 1), cents(row, 2),
               row.is_null(3) ? std::nullopt : std::optional<double>(row.real(3))};
}

// Writes all the values at once, so a caller changing one must pass the others as well. An unknown
// code changes nothing.
void set_rates(db::Connection& db, const std::string& category, const Rates& rates) {
  db.run("UPDATE delivery_categories SET base_fee = ?, per_km = ?, per_kg = ?, max_weight_kg = ? WHERE code = ?",
         rates.base_fee, rates.per_km, rates.per_kg, rates.max_weight_kg, category);
}

nlohmann::json categories_json(db::Connection& db) {
  auto rows = db.query(
      "SELECT code, base_fee, per_km, per_kg, max_weight_kg, version FROM delivery_categories ORDER BY position");
  nlohmann::json list = nlohmann::json::array();
  while (rows.step()) {
    list.push_back({{"code", rows.text(0)},
                    {"base_fee", amount_or_null(cents(rows, 1))},
                    {"per_km", amount_or_null(cents(rows, 2))},
                    {"per_kg", amount_or_null(cents(rows, 3))},
                    {"max_weight_kg", rows.is_null(4) ? nlohmann::json(nullptr) : nlohmann::json(rows.real(4))},
                    {"version", rows.integer(5)}});
  }
  return list;
}

Price price_of(db::Connection& db, const nlohmann::json& body) {
  const std::string category = body.at("category");
  const double weight = body.at("weight_kg");
  const auto rates = rates_of(db, category);
  // One rate is enough, even if it is 0. The refusal has to throw, since the rates are
  // dereferenced right after.
  if (!rates || (!rates->base_fee && !rates->per_km && !rates->per_kg)) http::refuse_field("category", "no_price");
  // A tolerance for weights that came through floating point (20.00 as 20.000000001).
  if (rates->max_weight_kg && weight > *rates->max_weight_kg + 1e-9) http::refuse_field("weight_kg", "too_heavy");

  const auto& pickup = body.at("pickup");
  const auto& dropoff = body.at("dropoff");
  Price price;
  price.distance_km = distance_km(pickup.at("lat"), pickup.at("lng"), dropoff.at("lat"), dropoff.at("lng"));
  // Unset rates count as 0, and the distance is already rounded to 0.1 km. With a base of 500, 20
  // per km and 10 per kg, 12.3 km and 4.5 kg cost 500 + 246 + 45 = 791 cents. Only the sum is
  // rounded, so fractions of a cent do not add up.
  const double fee = static_cast<double>(rates->base_fee.value_or(0)) +
                     static_cast<double>(rates->per_km.value_or(0)) * price.distance_km +
                     static_cast<double>(rates->per_kg.value_or(0)) * weight;
  price.fee_cents = std::llround(fee);
  return price;
}

}  // namespace dv::delivery
