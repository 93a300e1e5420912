// Demo fleet contracts: two company Hilux of their own for the approved
// contract, and one request in every status for the demo organizations,
// with their offers, bookings, payment periods and history.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "files/store.hpp"
#include "fleet/earnings.hpp"
#include "fleet/periods.hpp"
#include "fleet/records.hpp"
#include "money/charges.hpp"
#include "rentals/interval.hpp"
#include "seed/picture.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

constexpr std::int64_t day = 86'400;

// Gives an empty string when no row matches, which callers use as a test for existence. The
// statement must select the id as its first column and take one parameter.
std::string id_of(db::Connection& db, std::string_view sql, std::string_view key) {
  auto row = db.query(sql, key);
  return row.step() ? row.text(0) : std::string();
}

// Both dates count as days of use, so a request from day 30 to day 39 lasts ten days.
struct Ask {
  const char* client;  // email
  const char* type;
  int count;
  bool with_driver;
  fleet::Day start;
  fleet::Day end;  // last day of use
  const char* location;
  std::int64_t created_at;  // unix seconds
  const char* requirements = nullptr;
};

// The currency is not part of the offer but is given once per request: 6500 is 65 dollars a day in
// a USD offer, while 4500000 is 45,000 pounds in an SDG one.
struct Offer {
  const char* plate;
  const char* unit;
  std::int64_t price;  // cents per unit
};

// Writes requests in the order a real one would go through: `ask` inserts it, `to` and `offer`
// move it on, `approve` books it and `start_bookings` hands the vehicles over. Each caller passes
// past times in rising order, since nothing here checks them. The database and the demo settings
// are held by reference and must outlive the object.
class Fleet {
 public:
  Fleet(db::Connection& db, const Demo& demo) : db_(db), demo_(demo) {
    staff_ = id_of(db, "SELECT id FROM users WHERE email = ?", "admin@dunvelo.test");
  }
  // False when the admin account was not found. Check it before anything else, because the staff
  // id is written as the actor of each later step.
  bool ready() const { return !staff_.empty(); }
  const std::string& staff() const { return staff_; }

  // Adds the request as the client sent it, `pending`.
  fleet::Request ask(const Ask& ask, const std::optional<std::string>& attachment = std::nullopt) {
    const std::string id = db::new_id();
    const std::string client = id_of(db_, "SELECT id FROM users WHERE email = ?", ask.client);
    // The number is raised before use, so the first request is 2001. Creation and update times
    // start out equal; `to` moves only the second.
    db_.run(
        "INSERT INTO fleet_requests (id, number, organization_id, status, vehicle_type, vehicle_count, start_date, "
        "end_date, location, with_driver, requirements, attachment_file_id, created_by, created_at, updated_at) "
        "VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, ++number_, client, ask.type, ask.count, rentals::date_text(ask.start), rentals::date_text(ask.end),
        ask.location, ask.with_driver, ask.requirements ? std::optional<std::string>(ask.requirements) : std::nullopt,
        attachment, client, ask.created_at, ask.created_at);
    history(id, ask.created_at, "pending", client);
    // The result is a snapshot. Later calls change the row but not this object, so use its id and
    // dates, and read the row again for status, currency or total.
    return *fleet::find_request(db_, id);
  }

  // Adds the history row only. Use `to` to change the status, which keeps the request and its
  // history in step.
  void history(const std::string& id, std::int64_t at, const char* status, const std::string& actor) {
    db_.run("INSERT INTO fleet_history (request_id, at, status, actor_id) VALUES (?, ?, ?, ?)", id, at, status, actor);
  }

  // Moves the request as staff would, at `at`.
  void to(const fleet::Request& request, const char* status, std::int64_t at) {
    db_.run("UPDATE fleet_requests SET status = ?, updated_at = ? WHERE id = ?", status, at, request.id);
    history(request.id, at, status, staff_);
  }

  // Stores the offer and moves the request to `found` at `at`.
  void offer(const fleet::Request& request, const char* currency, const std::vector<Offer>& offers, std::int64_t at) {
    // The contract is worked out from the request's dates, which do not change later, so the
    // caller's snapshot is good enough here.
    const auto contract = *fleet::contract_of(request.start_date, request.end_date);
    std::vector<fleet::Price> prices;
    int position = 0;
    // Positions start at 1 and follow the order of the list. Plates are turned into vehicle ids
    // here, so the vehicles must have been added before.
    for (const Offer& offer : offers) {
      db_.run("INSERT INTO fleet_matches (request_id, position, vehicle_id, unit, price) VALUES (?, ?, ?, ?, ?)",
              request.id, ++position, id_of(db_, "SELECT id FROM vehicles WHERE plate = ?", offer.plate), offer.unit,
              offer.price);
      prices.push_back({offer.unit, offer.price});
    }
    // The total covers all offered vehicles over the whole contract, so it can only be set once
    // the loop has collected every price.
    db_.run("UPDATE fleet_requests SET currency = ?, quoted_total = ? WHERE id = ?", currency,
            fleet::contract_total(contract, prices), request.id);
    to(request, "found", at);
  }

  // Approves the current offer at `at` as staff recording the client's
  // answer: bookings `confirmed`, one charge per period; gives the charges,
  // oldest first.
  std::vector<std::string> approve(const fleet::Request& offered, std::int64_t at) {
    // Read again because the caller's copy was made before `offer` stored the currency and the
    // total.
    const fleet::Request request = *fleet::find_request(db_, offered.id);
    const fleet::Booked booked = fleet::book_contract(db_, request, at, staff_);
    for (const auto& rental : booked.rentals) {
      // Puts the bookings at the moment of approval. The history update touches every row of the
      // rental, so it must run before `start_bookings` adds an `active` row with a time of its
      // own.
      db_.run("UPDATE rentals SET created_at = ? WHERE id = ?", at, rental);
      db_.run("UPDATE rental_history SET at = ? WHERE rental_id = ?", at, rental);
      bookings_.push_back(rental);
    }
    to(request, "approved", at);
    return booked.charges;
  }

  // The contract's bookings handed over at their start.
  void start_bookings() {
    // Covers the bookings of every request approved so far, not of one request. That fits as long
    // as a single contract is approved.
    for (const auto& rental : bookings_) {
      db_.run("UPDATE rentals SET status = 'active' WHERE id = ?", rental);
      // Takes the time from the rental's own start, so the handover is dated at the start of the
      // contract rather than at the time of seeding.
      db_.run(
          "INSERT INTO rental_history (rental_id, at, status, actor_id) SELECT id, start_at, 'active', ? "
          "FROM rentals WHERE id = ?",
          staff_, rental);
    }
  }

  void print(const fleet::Request& request, const std::string& what) {
    // Reads the row again, as the caller's copy still shows the status from when the request was
    // sent.
    const auto row = fleet::find_request(db_, request.id);
    demo_.out << "  #" << row->number << ": " << row->status << ", " << row->vehicle_count << " x " << row->vehicle_type
              << ", " << (row->with_driver ? "with driver, " : "") << row->start_date << " to " << row->end_date;
    std::string plates;
    // Matches stay stored after a rejection, so a rejected request still lists its plates; one
    // that never had an offer leaves this part out.
    for (const fleet::Match& match : fleet::matches_of(db_, request.id))
      plates += (plates.empty() ? "" : ", ") + match.plate + " (" + match.unit + ")";
    if (!plates.empty()) demo_.out << ", offered " << plates;
    demo_.out << (what.empty() ? "" : "; ") << what << "\n";
  }

 private:
  db::Connection& db_;
  const Demo& demo_;
  std::string staff_;
  // The receipt reference KHB-FLT-2001-1 in `fleet()` counts on the approved contract being the
  // first request asked.
  std::int64_t number_ = 2000;
  std::vector<std::string> bookings_;
};

// Two company Hilux with drivers of their own, so that the demo contract
// takes no vehicle the bookings demo uses.
void add_hilux(db::Connection& db, const Demo& demo, const std::string& staff, const char* plate, unsigned char shade) {
  std::string city;
  {
    // Any active city will do; the lowest id makes the choice repeatable. Without one, no vehicle
    // is added. The block ends the query's row before the writes below begin.
    auto row = db.query("SELECT id FROM cities WHERE active = 1 ORDER BY id LIMIT 1");
    if (!row.step()) return;
    city = row.text(0);
  }
  // The shade differs between the two vehicles, so their photos can be told apart.
  const auto photo =
      files::store_file(db, demo.data_dir, staff, "vehicle_photo", "image/png", picture(shade, shade, 200));
  const auto licence =
      files::store_file(db, demo.data_dir, staff, "vehicle_licence", "image/png", picture(240, 240, 225));
  const std::string id = db::new_id();
  const std::int64_t now = auth::unix_now();
  // No owner marks it as the company's own vehicle. It is dated 90 days back, before the oldest
  // request, which was sent 60 days ago.
  db.run(
      "INSERT INTO vehicles (id, owner_id, type, plate, city_id, year, driver_available, approval, service_status, "
      "photo_file_id, licence_file_id, created_at, updated_at) "
      "VALUES (?, NULL, 'hilux_4x4', ?, ?, 2023, 1, 'approved', 'listed', ?, ?, ?, ?)",
      id, plate, city, photo.id, licence.id, now - 90 * day, now - 90 * day);
  // In cents: 40,000 SDG a day, as the printed summary says, and 10,000 for the driver. The
  // monthly price below names no driver price.
  db.run("INSERT INTO vehicle_prices (vehicle_id, unit, price, driver_price) VALUES (?, 'day', 4000000, 1000000)", id);
  db.run("INSERT INTO vehicle_prices (vehicle_id, unit, price) VALUES (?, 'month', 100000000)", id);
}

}  // namespace

// Plays through one request for each outcome, dated backwards from now. The approved contract
// comes first and uses the two vehicles added here; the other offers use vehicles that must exist
// already.
void fleet(db::Connection& db, const Demo& demo) {
  Fleet fleet(db, demo);
  // Does nothing without the admin or the vehicle PRT 4001, which a later offer needs. The check
  // comes before the first write, so nothing is left half done.
  if (!fleet.ready() || id_of(db, "SELECT id FROM vehicles WHERE plate = ?", "PRT 4001").empty()) return;
  add_hilux(db, demo, fleet.staff(), "KRT 1004", 150);
  add_hilux(db, demo, fleet.staff(), "KRT 1005", 110);
  demo.out << "Demo fleet vehicles: KRT 1004, KRT 1005 (company Hilux 4x4 with drivers, 40,000 SDG a day)\n";

  const std::int64_t now = auth::unix_now();
  // Contract dates count from the calendar day in Khartoum, event times from the exact second in
  // `now`.
  const fleet::Day today = rentals::khartoum_day(now);
  const auto days = [](int n) { return std::chrono::days(n); };
  demo.out << "Demo fleet requests (number: status, vehicles, contract):\n";

  {
    // Three months from 45 days ago: the first period paid, the second late, the third not yet due.
    const fleet::Day start = today - days(45);
    // One day is taken off because the end is the last day of use: three months from 10 March end
    // on 9 June. The request was sent 15 days before the start and is approved 10 days before it.
    const fleet::Request request =
        fleet.ask({"org@dunvelo.test", "pickup", 2, true, start, fleet::months_on(start, 3) - days(1),
                   "Port Sudan, Red Sea State", now - 60 * day, "Drivers who know the port roads."});
    fleet.to(request, "processing", now - 59 * day);
    fleet.offer(request, "USD", {{"KRT 1004", "day", 6500}, {"KRT 1005", "day", 6500}}, now - 58 * day);
    // The charges come oldest first, so `charges.at(0)` below is the first period, the only one
    // that gets a receipt.
    const auto charges = fleet.approve(request, now - 55 * day);
    money::seed_receipt(db, demo.data_dir,
                        {charges.at(0), "confirmed", fleet.staff(), {}, {}, "KHB-FLT-2001-1", now - 54 * day});
    // What confirming it earns (nothing for the company's own vehicles).
    fleet::earn_paid_periods(db, request.id);
    fleet.start_bookings();
    fleet.print(request, "bookings active, period 1 paid, period 2 overdue, period 3 not yet due");
  }
  {
    const fleet::Request request = fleet.ask(
        {"company@dunvelo.test", "other", 1, false, today + days(30), today + days(39), "Atbara", now - 20 * day});
    fleet.to(request, "processing", now - 19 * day);
    fleet.offer(request, "SDG", {{"KRT 1001", "day", 4500000}}, now - 18 * day);
    fleet.to(request, "rejected", now - 17 * day);
    fleet.print(request, "its offer kept");
  }
  {
    const fleet::Request request = fleet.ask({"org@dunvelo.test", "light_truck", 5, false, today + days(20),
                                              today + days(49), "Kosti, White Nile", now - 15 * day});
    fleet.to(request, "processing", now - 14 * day);
    // Goes straight from `processing` to `not_found` without an offer, so no total is stored and
    // no plates are printed.
    fleet.to(request, "not_found", now - 12 * day);
    fleet.print(request, "");
  }
  {
    // One whole month from 60 days on; both vehicles are free then, so the offer can be approved.
    const fleet::Day start = today + days(60);
    const fleet::Request request =
        fleet.ask({"company@dunvelo.test", "other", 2, false, start, fleet::months_on(start, 1) - days(1),
                   "Khartoum North industrial area", now - 10 * day, "One saloon car and one truck for goods."});
    fleet.to(request, "processing", now - 9 * day);
    // Vehicles in one offer may be priced by different units: here 25,000 SDG a day for one and
    // 2,125,000 SDG a month for the other.
    fleet.offer(request, "SDG", {{"KRT 1002", "day", 2500000}, {"PRT 4001", "month", 212500000}}, now - 8 * day);
    fleet.print(request, "waiting for the client's answer");
  }
  {
    const fleet::Request request = fleet.ask(
        {"company@dunvelo.test", "minibus", 2, false, today + days(25), today + days(54), "Wad Madani", now - 3 * day});
    fleet.to(request, "processing", now - 2 * day);
    fleet.print(request, "");
  }
  {
    const std::string client = id_of(db, "SELECT id FROM users WHERE email = ?", "org@dunvelo.test");
    // Stored first and under the client's id, because `ask` writes the file's id into the new row.
    const auto attachment =
        files::store_file(db, demo.data_dir, client, "attachment", "image/png", picture(250, 245, 230));
    // Day 14 to day 14 + 89 makes 90 days, both ends included. With no further call the request
    // stays `pending`.
    const fleet::Request request = fleet.ask(
        {"org@dunvelo.test", "suv_4x4", 3, true, today + days(14), today + days(14 + 89), "El Obeid, North Kordofan",
         now - day, "Four-wheel drive for unpaved roads.\nDrivers with five years' experience."},
        attachment.id);
    fleet.print(request, "with an attachment");
  }
}

}  // namespace dv::seed
