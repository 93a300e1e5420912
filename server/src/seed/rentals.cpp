// Demo bookings: one in every status on the demo vehicles, for the demo
// organizations, with their charges, receipts and the owner's earning.
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "auth/secrets.hpp"
#include "db/ids.hpp"
#include "money/charges.hpp"
#include "rentals/interval.hpp"
#include "seed/seed.hpp"

namespace dv::seed {
namespace {

// Creates seven bookings that show the stages of a rental, from a fresh request to completed and
// cancelled. For each, book() inserts the rental in its final status together with its charge and
// returns the ids in a Made; history() then adds the steps that led there, and paid() or
// seed_receipt() the receipt. rentals() runs these by hand in one block per booking, so the
// history rows must be kept in line with the status given to book(). The booking number is shared
// by reference and rises with each call.
constexpr std::int64_t hour = 3600;
constexpr std::int64_t day = 86'400;

// Takes the whole query so that it serves users and vehicles alike: one parameter goes in, the
// first column comes out, or an empty string when nothing matches.
std::string id_of(db::Connection& db, std::string_view sql, std::string_view key) {
  auto row = db.query(sql, key);
  return row.step() ? row.text(0) : std::string();
}

// The start as a client would have asked for it, in Khartoum time.
std::string khartoum_text(std::int64_t at, std::string_view unit) {
  // gmtime_r applies no time zone, so adding the offset first makes it give Khartoum's clock time
  // whatever the server's own zone is.
  const std::time_t local = at + rentals::khartoum_offset;
  std::tm parts{};
  gmtime_r(&local, &parts);
  char text[20];
  // Only hourly bookings carry a time of day. The longer form has 16 characters and so fits the
  // buffer with its closing zero.
  std::strftime(text, sizeof text, unit == "hour" ? "%Y-%m-%dT%H:%M" : "%Y-%m-%d", &parts);
  return text;
}

// `reason` is not stored by book(); a caller that wants it in the history passes it to history()
// itself.
struct Booking {
  const char* plate;
  const char* client;  // email
  const char* unit;
  int duration;
  bool with_driver;
  std::int64_t start;      // unix seconds
  std::int64_t booked_at;  // unix seconds
  const char* status;      // as it ends up
  const char* reason = nullptr;
  const char* notes = nullptr;
};

// Holds what later steps need without reading the rental back. `owner_id` is empty when the
// vehicle has no owner on record, while `percent` is filled in either way, so test the owner
// before using either for an earning.
struct Made {
  std::string id;
  std::int64_t number;
  std::string charge_id;
  std::string client_id;
  std::optional<std::string> owner_id;
  std::int64_t total;
  double percent;
};

// Works out price, end, commission and payment deadline from the vehicle and the booking, then
// writes the rental and after it the charge that refers to it.
Made book(db::Connection& db, const Booking& booking, std::int64_t& number) {
  Made made;
  const std::string vehicle_id = id_of(db, "SELECT id FROM vehicles WHERE plate = ?", booking.plate);
  made.client_id = id_of(db, "SELECT id FROM users WHERE email = ?", booking.client);
  {
    auto row = db.query("SELECT owner_id FROM vehicles WHERE id = ?", vehicle_id);
    row.step();
    made.owner_id = row.optional_text(0);
  }
  std::int64_t price = 0, driver_price = 0;
  {
    // The vehicle must have a price for the booking's unit. A missing driver price counts as 0,
    // and the price is ignored when no driver is asked for.
    auto row = db.query("SELECT price, COALESCE(driver_price, 0) FROM vehicle_prices WHERE vehicle_id = ? AND unit = ?",
                        vehicle_id, booking.unit);
    row.step();
    price = row.integer(0);
    driver_price = booking.with_driver ? row.integer(1) : 0;
  }
  // The end is worked out from the start as text, but the start is stored as given. The two fit
  // only if a start lies on a whole hour for hourly bookings and on Khartoum midnight for the
  // longer units.
  const std::int64_t end =
      rentals::interval_of(khartoum_text(booking.start, booking.unit), booking.unit, booking.duration)->end;
  // The driver is paid per unit as well: six hours at 500'000 plus 100'000 come to 3'600'000
  // cents.
  made.total = booking.duration * (price + driver_price);
  made.percent = money::commission_percent(db, money::rental);
  std::optional<double> percent;
  std::optional<std::int64_t> commission, net;
  // Commission is due only when somebody else owns the vehicle; otherwise the three columns stay
  // null. The net is what is left of the total, so commission and net add up to it exactly,
  // however the commission was rounded.
  if (made.owner_id) {
    percent = made.percent;
    commission = money::commission_cents(made.total, made.percent);
    net = made.total - *commission;
  }
  made.id = db::new_id();
  made.number = ++number;
  // Payment is due within 24 hours of booking, but never after the rental starts. The charge below
  // gets the same time.
  const std::int64_t pay_by = std::min<std::int64_t>(booking.booked_at + 24 * hour, booking.start);
  db.run(
      "INSERT INTO rentals (id, number, vehicle_id, organization_id, status, unit, duration, start_at, end_at, "
      "with_driver, notes, total, commission_percent, commission, net, currency, pay_by, created_by, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SDG', ?, "
      "?, ?)",
      made.id, made.number, vehicle_id, made.client_id, booking.status, booking.unit, booking.duration, booking.start,
      end, booking.with_driver, booking.notes ? std::optional<std::string>(booking.notes) : std::nullopt, made.total,
      percent, commission, net, pay_by, made.client_id, booking.booked_at);
  money::NewCharge charge;
  charge.kind = money::rental;
  charge.subject_id = made.id;
  charge.subject_number = std::to_string(made.number);
  charge.payer_id = made.client_id;
  charge.amount_cents = made.total;
  charge.due_at = pay_by;
  made.charge_id = money::create_charge(db, charge);
  return made;
}

// An empty actor marks a step that no person took. The caller gives the time, so rows should be
// added in the order things happened.
void history(db::Connection& db, const Made& made, std::int64_t at, const char* status,
             const std::optional<std::string>& actor, const char* reason = nullptr) {
  db.run("INSERT INTO rental_history (rental_id, at, status, reason, actor_id) VALUES (?, ?, ?, ?, ?)", made.id, at,
         status, reason ? std::optional<std::string>(reason) : std::nullopt, actor);
}

// The receipt uploaded and confirmed at `at`.
void paid(db::Connection& db, const Demo& demo, const Made& made, const std::string& staff, std::int64_t at) {
  // The booking's number makes the transfer reference unique among these receipts.
  money::seed_receipt(db, demo.data_dir,
                      {made.charge_id, "confirmed", staff, {}, {}, "KHB-TRF-" + std::to_string(made.number), at});
  history(db, made, at, "confirmed", staff);
}

}  // namespace

void rentals(db::Connection& db, const Demo& demo) {
  const std::string staff = id_of(db, "SELECT id FROM users WHERE email = ?", "admin@dunvelo.test");
  const std::string partner_vehicle = id_of(db, "SELECT id FROM vehicles WHERE plate = ?", "PRT 4001");
  // Both the admin and the partner's truck must already be there, so this runs after the accounts
  // and vehicles are seeded.
  if (staff.empty() || partner_vehicle.empty()) return;
  // The partner's truck is also let by the hour, with a driver.
  db.run(
      "INSERT OR IGNORE INTO vehicle_prices (vehicle_id, unit, price, driver_price) VALUES (?, 'hour', 500000, "
      "100000)",
      partner_vehicle);

  const std::int64_t now = auth::unix_now();
  // Daily and monthly bookings start from this midnight and the hourly one from the full hour
  // below, as book() needs.
  const std::int64_t today = rentals::khartoum_midnight(now);
  const std::int64_t this_hour = now - now % hour;
  std::int64_t number = 3100;
  demo.out << "Demo bookings (number: vehicle, client, status):\n";
  // The comma is printed only when there is a remark to follow it.
  auto print = [&](const Made& made, const Booking& booking, const char* what) {
    demo.out << "  #" << made.number << ": " << booking.plate << ", " << booking.client << ", " << booking.status
             << (what[0] ? ", " : "") << what << "\n";
  };

  {
    const Booking b{"PRT 4001", "company@dunvelo.test", "day", 3, false, today + 5 * day, now - 2 * hour, "requested"};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    print(made, b, "no receipt yet");
  }
  {
    const Booking b{"KRT 1001",      "org@dunvelo.test", "day",       2,       true,
                    today + 8 * day, now - 5 * hour,     "requested", nullptr, "Pick-up at the Bahri office, please."};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    // This receipt is only uploaded: it names no staff member, and the history gets no confirmed
    // step, so the booking stays requested.
    money::seed_receipt(db, demo.data_dir,
                        {made.charge_id, "uploaded", {}, "Transfer from our main account", {}, {}, now - 3 * hour});
    print(made, b, "company vehicle with driver, receipt waiting");
  }
  {
    const Booking b{"OMD 2001", "company@dunvelo.test", "month",       1,
                    false,      today + 12 * day,       now - 2 * day, "confirmed"};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    // One day ago is exactly 24 hours after this booking was made, so the payment still meets its
    // deadline.
    paid(db, demo, made, staff, now - day);
    print(made, b, "paid");
  }
  {
    // Starts two hours before the current full hour and lasts six, so it is still running for at
    // least three more hours after seeding.
    const Booking b{"PRT 4001", "org@dunvelo.test", "hour", 6, true, this_hour - 2 * hour, now - 2 * day, "active"};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    paid(db, demo, made, staff, now - day);
    history(db, made, b.start, "active", staff);
    print(made, b, "by the hour with driver");
  }
  {
    const Booking b{"PRT 4001", "company@dunvelo.test", "day", 3, false, today - 20 * day, now - 25 * day, "completed"};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    paid(db, demo, made, staff, now - 24 * day);
    history(db, made, b.start, "active", staff);
    // The three days repeat the booking's duration, so change them together, here and in the note
    // below.
    history(db, made, b.start + 3 * day, "completed", staff);
    // Reads the owner without a test, so this block needs a vehicle that has one. Total and
    // percent are those stored on the rental, so the earning matches it.
    money::add_earning(
        db, {*made.owner_id, money::rental, made.id, std::to_string(made.number), made.total, made.percent, "SDG"});
    db.run("INSERT INTO rental_notes (rental_id, author_id, at, body) VALUES (?, ?, ?, ?)", made.id, staff,
           b.start + 3 * day, "Returned clean, full tank.");
    print(made, b, "owner's earning recorded");
  }
  {
    const Booking b{"BHR 3002",
                    "org@dunvelo.test",
                    "day",
                    4,
                    true,
                    today + 3 * day,
                    now - 3 * day,
                    "cancelled",
                    "The client asked for another date."};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    history(db, made, now - 2 * day, "cancelled", staff, b.reason);
    // Finds the charge by the same kind and id that book() put on it, so it must come after
    // book().
    money::subject_cancelled(db, money::rental, made.id);
    print(made, b, "by staff with a reason");
  }
  {
    const Booking b{"KRT 1002", "company@dunvelo.test", "day", 1, false, today + 2 * day, now - 4 * day, "cancelled"};
    const Made made = book(db, b, number);
    history(db, made, b.booked_at, "requested", made.client_id);
    // The time equals the pay_by that book() worked out, and there is no actor because the
    // deadline, not a person, ended the booking. The reason is a fixed code here, not a sentence
    // as in the booking above.
    history(db, made, b.booked_at + 24 * hour, "cancelled", std::nullopt, "unpaid_expired");
    money::subject_cancelled(db, money::rental, made.id);
    print(made, b, "not paid in time");
  }
}

}  // namespace dv::seed
