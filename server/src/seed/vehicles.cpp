// Demo vehicles: every type, in every review and offering state, of the
// company, the demo organizations and the vehicle partner, each with a
// generated photo and licence picture.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "seed/picture.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

// The type, approval and service texts go into the row as they stand, so they must be values the
// platform knows. The price is in whole pounds here and turns into cents on insert.
struct VehicleSeed {
  const char* owner;  // email, or nullptr for the company
  const char* type;
  const char* plate;
  const char* approval;
  const char* service;
  bool driver;
  std::int64_t day_price;  // SDG
  std::array<unsigned char, 3> colour;
};

// The order of the rows matters: city, year and dates all follow from a vehicle's place among
// those inserted.
constexpr VehicleSeed vehicles_seed[] = {
    {nullptr, "hilux_4x4", "KRT 1001", "approved", "listed", true, 45'000, {200, 200, 190}},
    {nullptr, "salon", "KRT 1002", "approved", "listed", false, 25'000, {30, 60, 120}},
    {nullptr, "truck", "KRT 1003", "approved", "paused", true, 120'000, {180, 40, 30}},
    {"org@dunvelo.test", "mini_bus", "OMD 2001", "approved", "listed", true, 60'000, {230, 190, 40}},
    {"org@dunvelo.test", "salon", "OMD 2002", "under_review", "listed", false, 22'000, {90, 90, 90}},
    {"org@dunvelo.test", "medium_truck", "OMD 2003", "rejected", "listed", false, 80'000, {40, 120, 60}},
    {"company@dunvelo.test", "truck", "BHR 3001", "under_review", "paused", true, 110'000, {120, 60, 20}},
    {"company@dunvelo.test", "hilux_4x4", "BHR 3002", "approved", "listed", true, 50'000, {250, 250, 250}},
    {"partner@dunvelo.test", "medium_truck", "PRT 4001", "approved", "listed", true, 85'000, {20, 20, 20}},
    {"partner@dunvelo.test", "mini_bus", "PRT 4002", "under_review", "listed", true, 58'000, {60, 140, 200}},
    {"partner@dunvelo.test", "salon", "PRT 4003", "rejected", "paused", false, 20'000, {150, 20, 90}},
};

}  // namespace

// Run it after the users and the cities are seeded: without an active city it inserts nothing, and
// a vehicle whose owner is not found is skipped.
void vehicles(db::Connection& db, const Demo& demo) {
  // The uploader for the company's files, so the admin user has to exist by now.
  std::string staff_id;
  {
    // The braces end the statement's life as soon as its result is copied out, before the inserts
    // begin.
    auto row = db.query("SELECT id FROM users WHERE email = 'admin@dunvelo.test'");
    if (row.step()) staff_id = row.text(0);
  }
  std::vector<std::string> cities;
  {
    auto rows = db.query("SELECT id FROM cities WHERE active = 1 ORDER BY id LIMIT 3");
    while (rows.step()) cities.push_back(rows.text(0));
  }
  // Without this, n % cities.size() below would divide by zero.
  if (cities.empty()) return;
  const std::int64_t now = auth::unix_now();
  demo.out << "Demo vehicles (plate: owner, review, offering):\n";
  // Counts vehicles inserted, not table rows, so a skipped one uses up no city, year or date.
  int n = 0;
  for (const VehicleSeed& seed : vehicles_seed) {
    std::optional<std::string> owner_id;
    if (seed.owner) {
      auto row = db.query("SELECT id FROM users WHERE email = ?", seed.owner);
      // Skips before any picture is stored, so no files are left without a vehicle.
      if (!row.step()) continue;
      owner_id = row.text(0);
    }
    // The company's files are uploaded by staff, the others' by their owners.
    const std::string uploader = owner_id.value_or(staff_id);
    const auto [r, g, b] = seed.colour;
    // The files come first because the vehicle's row holds their ids.
    const auto photo = files::store_file(db, demo.data_dir, uploader, "vehicle_photo", "image/png", picture(r, g, b));
    const auto licence =
        files::store_file(db, demo.data_dir, uploader, "vehicle_licence", "image/png", picture(240, 240, 225));
    const std::string id = db::new_id();
    const std::string approval = seed.approval;
    // For n = 4 and three cities: the second city (4 % 3 = 1), year 2016, created 16 days ago.
    // Later rows are newer; from n = 21 on, the dates would lie in the future.
    db.run(
        "INSERT INTO vehicles (id, owner_id, type, plate, city_id, year, driver_available, approval, service_status, "
        "rejection_reason, photo_file_id, licence_file_id, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, owner_id, seed.type, seed.plate, cities[n % cities.size()], 2012 + n, seed.driver, approval, seed.service,
        approval == "rejected" ? std::optional<std::string>("The licence picture cannot be read.") : std::nullopt,
        photo.id, licence.id, now - (20 - n) * 86'400, now - (20 - n) * 86'400);
    // Priced by the day and the month; the approved ones with a driver have a driver price.
    const bool driver_priced = seed.driver && approval == "approved";
    // The day price times 100 gives cents: 45'000 is stored as 4'500'000. The vehicle's row must
    // exist by now, as both price rows point at it.
    db.run("INSERT INTO vehicle_prices (vehicle_id, unit, price, driver_price) VALUES (?, 'day', ?, ?)", id,
           seed.day_price * 100, driver_priced ? std::optional<std::string>("1000000") : std::nullopt);
    // A month costs 25 days: 45'000 a day makes 112'500'000 cents. No driver price is named for
    // the month, even when the day has one.
    db.run("INSERT INTO vehicle_prices (vehicle_id, unit, price) VALUES (?, 'month', ?)", id,
           seed.day_price * 100 * 25);
    demo.out << "  " << seed.plate << ": " << (seed.owner ? seed.owner : "company") << ", " << approval << ", "
             << seed.service << "\n";
    ++n;
  }
}

}  // namespace dv::seed
