#pragma once
// Distance between two points and the fee of a delivery category's rates.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "db/database.hpp"

namespace dv::delivery {

struct Rates {
  std::optional<std::int64_t> base_fee, per_km, per_kg;  // cents
  std::optional<double> max_weight_kg;                   // none: no limit
};

// Great-circle distance in km, rounded to 0.1 km.
double distance_km(double lat1, double lng1, double lat2, double lng2);

std::optional<Rates> rates_of(db::Connection& db, const std::string& category);
void set_rates(db::Connection& db, const std::string& category, const Rates& rates);
// GET /public/delivery-categories: every category in list order.
nlohmann::json categories_json(db::Connection& db);

struct Price {
  double distance_km = 0;
  std::int64_t fee_cents = 0;
};
// The price of a checked estimate or order body; throws 422 VALIDATION with
// `category`: `no_price` or `weight_kg`: `too_heavy`.
Price price_of(db::Connection& db, const nlohmann::json& body);

}  // namespace dv::delivery
